/*
 * Feeds model files built in memory or written to disk into the loader and checks the result code,
 * the printed message and the state left behind. Codes seen here are 0 for success, 1001 for an
 * unreadable path, 2000 for a version that is too new, 2001 for a wrong end mark and 2002 for
 * content that fails the check. Most tests build bytes with soundFile or a broken variant, load
 * them through loadCapturing and then compare instance counts, memory in use and the static
 * draw-order range. A rejected load must leave all of these as they were, including a model that
 * was loaded before.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/draw/DDTexture.h"
#include "kinemo/draw/IDrawData.h"
#include "kinemo/io/BReader.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/model/ModelImpl.h"
#include "kinemo/model/PartsData.h"
#include "kinemo/type/LDString.h"
#include "memory/CountingAllocator.h"
#include "support/FixtureModels.h"
#include "support/LibraryTest.h"
#include "support/MalformedModelFiles.h"
#include "support/MeshModelFiles.h"
#include "support/TmpMemoryProbe.h"

namespace kinemo {
namespace test {
namespace {

// A sound model of formatVersion: parameter PARAM_X (-30 ... 30), one part with
// one mesh named meshName.
ModelImplDesc soundModel(int formatVersion, const std::string& meshName = "D_FACE") {
    // The option fields are set to nonzero values on purpose, so a test can tell whether a version
    // stored them or left them at zero.
    DDTextureDesc mesh = rectangleMesh(meshName, 0, 0, 40, 30);
    mesh.optionFlag = 0x25;
    mesh.optionValue = 3;
    ModelImplDesc model = meshModel({mesh}, formatVersion, "PARTS_01", 640, 480);
    model.params = {{"PARAM_X", -30.0f, 30.0f, 0.0f}};
    return model;
}

// The version goes in twice: it shapes the model description and it selects the layout in which
// the bytes are written. Both have to agree for the file to be sound.
std::vector<std::uint8_t> soundFile(int formatVersion, const std::string& meshName = "D_FACE") {
    return modelFileBytes(soundModel(formatVersion, meshName), formatVersion);
}

// The file with its last four bytes replaced by the given ones.
std::vector<std::uint8_t> withLastFourBytes(std::vector<std::uint8_t> bytes, std::vector<std::uint8_t> last) {
    // Needs at least four bytes of input. The vector is taken by value, so the caller's copy stays
    // unchanged, and the length is kept only when last holds four bytes.
    bytes.resize(bytes.size() - 4);
    bytes.insert(bytes.end(), last.begin(), last.end());
    return bytes;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Loads bytes into model while capturing standard output into *output.
int loadCapturing(AKinemoModel& model, const std::vector<std::uint8_t>& bytes, std::string* output) {
    // googletest allows one stdout capture at a time, so this helper must not be called while a
    // test has its own capture open.
    testing::internal::CaptureStdout();
    const int result = loadBytes(model, bytes);
    *output = testing::internal::GetCapturedStdout();
    return result;
}

// Snapshot of the two static draw-order limits. They are shared by all models in the process, so a
// rejected file could spoil the next model through them.
struct DrawOrderRange {
    int minOrder;
    int maxOrder;
    bool operator==(const DrawOrderRange& other) const {
        return minOrder == other.minOrder && maxOrder == other.maxOrder;
    }
};

DrawOrderRange currentRange() {
    return DrawOrderRange{IDrawData::totalMinOrder, IDrawData::totalMaxOrder};
}

class AKinemoModelLoadTest : public kinemo::test::LibraryTest {};

// ---- Header, version and end mark ------------------------------------------------------

TEST_F(AKinemoModelLoadTest, LoadsWriterFilesOfVersionsSevenToTen) {
    // A fresh model for each version, so nothing carries over from the previous load.
    for (int version : {7, 8, 9, 10}) {
        SCOPED_TRACE("version " + std::to_string(version));
        RecordingMeshModel model;
        std::string output;

        EXPECT_EQ(loadCapturing(model, soundFile(version), &output), 0);

        // A sound file of a supported version loads without a single line of output, so a warning
        // counts as a failure here.
        EXPECT_EQ(output, "");
        EXPECT_EQ(model.getCanvasWidth(), 640.0f);
        EXPECT_EQ(model.getCanvasHeight(), 480.0f);
        ASSERT_EQ(model.getModelContext()->getDrawDataCount(), 1);
        DDTexture* mesh = static_cast<DDTexture*>(model.getDrawData(0));
        // Version 8 is the first to store the options. For version 7 the 0x25 set in soundModel is
        // lost and the mesh falls back to flag 0, composition type 0 and culling on. From 8 on the
        // same flag gives type 2 and culling off.
        EXPECT_EQ(mesh->getOptionFlag(), version >= 8 ? 0x25 : 0);
        EXPECT_EQ(mesh->getColorCompositionType(), version >= 8 ? 2 : 0);
        EXPECT_EQ(mesh->isCulling(), version < 8);
        EXPECT_EQ(model.getParamFloat("PARAM_X"), 0.0f);
        EXPECT_EQ(Kinemo::getError(), 0u);
    }
}

TEST_F(AKinemoModelLoadTest, VersionAboveTenIsRejectedBeforeAnythingIsRead) {
    RecordingMeshModel model;
    const DrawOrderRange rangeBefore = currentRange();
    std::string output;

    // The mesh has two draw-order keys, so reading it would widen the range. That makes the
    // unchanged range below a real proof that loading stopped at the header.
    EXPECT_EQ(loadCapturing(model, modelFileBytes(meshModel({soundTwoKeyMesh()}, 11), 11), &output), 2000);

    EXPECT_TRUE(contains(
        output, "Illegal data version ( available : 10 < loaded :: 11 )@AKinemoModel#loadModel_exe()"))
        << output;
    // No mesh object and a canvas width of 0 show that not even the start of the model record was
    // processed.
    EXPECT_EQ(DDTexture::INSTANCE_COUNT, 0);
    EXPECT_EQ(currentRange(), rangeBefore);
    EXPECT_EQ(model.getCanvasWidth(), 0.0f);
}

// One row of the end mark table. lastFour and truncate are alternatives: each row uses at most one
// of them, and a row with neither leaves the file as written.
struct EndMarkCase {
    const char* what;
    int version;
    std::vector<std::uint8_t> lastFour;  // empty: the file as written
    bool truncate;                       // drop the last four bytes instead
    int result;
};

TEST_F(AKinemoModelLoadTest, EndMarkIsCheckedFromVersionEight) {
    // The wrong bytes sit once at the end and once at the start of the mark, so a check that looks
    // at only part of the four bytes would fail a row.
    const EndMarkCase cases[] = {
        {"version 8 as written", 8, {}, false, 0},
        {"version 8, last byte wrong", 8, {0x88, 0x88, 0x88, 0x00}, false, 2001},
        {"version 10, first byte wrong", 10, {0x08, 0x88, 0x88, 0x88}, false, 2001},
        {"version 8, end mark missing", 8, {}, true, 2001},
        {"version 7, nothing after the root", 7, {}, false, 0},
    };
    for (const EndMarkCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = soundFile(c.version);
        if (!c.lastFour.empty()) bytes = withLastFourBytes(bytes, c.lastFour);
        // Shortens the file by exactly the end mark. The model record stays complete, and only the
        // check after it finds too little data.
        if (c.truncate) bytes.resize(bytes.size() - 4);
        RecordingMeshModel model;
        std::string output;

        EXPECT_EQ(loadCapturing(model, bytes, &output), c.result);

        EXPECT_EQ(contains(output, "Load Model EOF Check Error @AKinemoModel#loadModel_exe() "),
                  c.result == 2001)
            << output;
        // By the time the mark is checked, the tree has already been read. With code 2001 it must
        // be freed again and must not reach the context, hence 0 drawables and 0 live meshes.
        EXPECT_EQ(model.getModelContext()->getDrawDataCount(), c.result == 0 ? 1 : 0);
        EXPECT_EQ(DDTexture::INSTANCE_COUNT, c.result == 0 ? 1 : 0);
    }
}

TEST_F(AKinemoModelLoadTest, DataAfterTheRootOfVersionSevenIsNotChecked) {
    std::vector<std::uint8_t> bytes = soundFile(7);
    // Version 7 has no end mark to look for, so the loader stops after the root and ignores
    // whatever follows.
    bytes.push_back(0x12);
    bytes.push_back(0x34);
    RecordingMeshModel model;

    EXPECT_EQ(loadBytes(model, bytes), 0);
}

TEST_F(AKinemoModelLoadTest, FileWithoutMagicIsReadAsVersionZeroFromItsFirstByte) {
    ModelWriter writer;
    // No header is written, so the first byte already belongs to the model record. The loader must
    // step back to it after the failed header check, or the whole record would be read from the
    // wrong offset.
    writeModelImpl(writer, soundModel(0));
    RecordingMeshModel model;
    std::string output;

    // A missing header is a warning and not an error: the load still succeeds, as the result 0 and
    // the message below show.
    EXPECT_EQ(loadCapturing(model, writer.bytes(), &output), 0);

    EXPECT_TRUE(
        contains(output, "Warning: Invalid model data or too old version @AKinemoModel#loadModel_exe()."))
        << output;
    EXPECT_EQ(model.getCanvasWidth(), 640.0f);
    ASSERT_EQ(model.getModelContext()->getDrawDataCount(), 1);
    // Version 0 lies below 8, so the options are not read from the file and the flag stays 0.
    EXPECT_EQ(static_cast<DDTexture*>(model.getDrawData(0))->getOptionFlag(), 0);
}

TEST_F(AKinemoModelLoadTest, HeaderCheckOfShortDataNeverStepsBeforeItsStart) {
    // No bytes, one byte, two bytes and three bytes that do not match. In each case the check runs
    // out of data or fails early and has to undo exactly what it consumed.
    const std::vector<std::string> shortData = {"", "m", "mo", "xyz"};
    for (const std::string& data : shortData) {
        SCOPED_TRACE("\"" + data + "\"");
        // Exactly the bytes, so that a read past them is a heap overflow.
        std::vector<char> bytes(data.begin(), data.end());
        BReader reader(bytes.data(), static_cast<int>(bytes.size()));
        // Keeps the expected warnings out of the test log. The text itself is not checked here.
        testing::internal::CaptureStdout();

        EXPECT_EQ(AKinemoModel::readFormatVersion(reader), 0);

        testing::internal::GetCapturedStdout();
        // Position 0 means the reader can be used again from the first byte. A step back by a
        // fixed length would end up below zero for the shorter inputs.
        EXPECT_EQ(reader.getByteBuffer().getPosition(), 0);
    }
}

TEST_F(AKinemoModelLoadTest, DataShorterThanAHeaderHoldsNoModel) {
    for (const std::string& data :
         {std::string(""), std::string("m"), std::string("mo"), std::string("moc")}) {
        // These inputs pass through the version 0 path, since no valid header is found, and then
        // fail because there is no record to read. The result is 2002 and not an error about the
        // version.
        SCOPED_TRACE("\"" + data + "\"");
        std::vector<std::uint8_t> bytes(data.begin(), data.end());
        RecordingMeshModel model;
        std::string output;

        EXPECT_EQ(loadCapturing(model, bytes, &output), 2002);

        EXPECT_TRUE(contains(output, "the file holds no model record")) << output;
    }
}

// ---- Paths ---------------------------------------------------------------------------

class AKinemoModelPathTest : public AKinemoModelLoadTest {
protected:
    // Writes a temporary file and remembers it for TearDown. The process id in the name keeps test
    // processes running side by side from overwriting each other, while the same name used twice
    // within one process replaces the earlier file.
    std::string writeFile(const char* name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = testing::TempDir() + "kinemo_load_" + std::to_string(getpid()) + "_" + name;
        FILE* file = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        createdPaths.push_back(path);
        return path;
    }

    // Deletes the files this test created and then lets the base class finish its own cleanup,
    // which an override has to call itself.
    void TearDown() override {
        for (const std::string& path : createdPaths) remove(path.c_str());
        AKinemoModelLoadTest::TearDown();
    }

    std::vector<std::string> createdPaths;
};

TEST_F(AKinemoModelPathTest, LoadsFromAPath) {
    RecordingMeshModel model;

    EXPECT_EQ(AKinemoModel::loadModel_exe(&model, LDString(writeFile("sound.kmodel", soundFile(10)).c_str())),
              0);

    EXPECT_EQ(model.getModelContext()->getDrawDataCount(), 1);
}

TEST_F(AKinemoModelPathTest, PathThatCannotBeReadAnswers1001) {
    const std::string missing = testing::TempDir() + "kinemo_load_no_such_file.kmodel";
    // A missing file and a directory: the second exists as a path but has no content to read as a
    // file. Both must end in the same code, with the path named in the message.
    for (const std::string& path : {missing, testing::TempDir()}) {
        SCOPED_TRACE(path);
        RecordingMeshModel model;
        testing::internal::CaptureStdout();

        EXPECT_EQ(AKinemoModel::loadModel_exe(&model, LDString(path.c_str())), 1001);

        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(contains(output, "load file failed : file : " + path + " @AKinemoModel#loadModel_exe()"))
            << output;
    }
}

TEST_F(AKinemoModelPathTest, FixturesHoldTheWritersBytesAndLoadByPath) {
    for (const FixtureFile& fixture : fixtureModelFiles()) {
        SCOPED_TRACE(fixture.name);
        const std::string path = std::string(KINEMO_FIXTURES_DIR) + "/" + fixture.name;
        FILE* file = fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        // One byte larger than expected, so a file with extra data is noticed. fread then reports
        // the real length up to that limit, and the comparison fails for a shorter, longer or
        // altered file.
        std::vector<std::uint8_t> onDisk(fixture.bytes.size() + 1);
        onDisk.resize(fread(onDisk.data(), 1, onDisk.size(), file));
        fclose(file);
        EXPECT_EQ(onDisk, fixture.bytes);
    }
    RecordingMeshModel model;
    testing::internal::CaptureStdout();
    // The mesh has 4 vertices, so valid indices are 0 to 3 and the value 4 is the first one
    // outside.
    const int rejected = AKinemoModel::loadModel_exe(
        &model, LDString(KINEMO_FIXTURES_DIR "/mesh_index_past_vertices_v10.kmodel"));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rejected, 2002);
    EXPECT_TRUE(contains(output, "index 4 is 4, not below the vertex count 4")) << output;
    // Same model object as in the rejected load, so a failure must leave it able to take a sound
    // file.
    EXPECT_EQ(AKinemoModel::loadModel_exe(&model, LDString(KINEMO_FIXTURES_DIR "/two_meshes_v10.kmodel")), 0);
    // Drawables are numbered from 0 in file order, so the second mesh answers 1.
    EXPECT_EQ(model.getDrawDataIndex("D_RIGHT"), 1);
}

TEST_F(AKinemoModelPathTest, StaticLoaderStoresEveryFailureAndAnswersNull) {
    struct LoaderCase {
        const char* what;
        std::string path;
        unsigned int error;
    };
    // One row for each failure stage, from opening the file to checking its content, plus one that
    // succeeds. The error column doubles as the expectation for the result: null exactly when it
    // is not 0.
    const LoaderCase cases[] = {
        {"sound", writeFile("sound.kmodel", soundFile(10)), 0},
        {"missing", testing::TempDir() + "kinemo_load_no_such_file.kmodel", 1001},
        {"version 11", writeFile("v11.kmodel", soundFile(11)), 2000},
        {"no end mark", writeFile("eof.kmodel", withLastFourBytes(soundFile(8), {0, 0, 0, 0})), 2001},
        {"malformed",
         writeFile("bad.kmodel", fileWithChangedMesh([](DDTextureDesc& m) { m.indices[0] = 9; })), 2002},
    };
    for (const LoaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        // The loader creates the model itself and returns it to the caller, who owns it. With no
        // result code to return, a failure shows as null plus the code in Kinemo::getError.
        RecordingMeshModel* model =
            AKinemoModel::newLoadedModel<RecordingMeshModel>(LDString(c.path.c_str()));
        testing::internal::GetCapturedStdout();

        EXPECT_EQ(model != nullptr, c.error == 0);
        EXPECT_EQ(Kinemo::getError(), c.error);
        // A count of 0 after a failure shows that the half-loaded model was destroyed inside the
        // loader.
        EXPECT_EQ(AKinemoModel::INSTANCE_COUNT, c.error == 0 ? 1 : 0);
        // Null for the failed rows, where delete does nothing.
        delete model;
    }
}

TEST_F(AKinemoModelLoadTest, StaticLoaderFromBytes) {
    const std::vector<std::uint8_t> sound = soundFile(10);
    const std::vector<std::uint8_t> newer = soundFile(11);
    testing::internal::CaptureStdout();
    // The successful load comes first, so the error read below belongs to the second call and the
    // surviving model shows that the failure did not touch it.
    RecordingMeshModel* loaded =
        AKinemoModel::newLoadedModel<RecordingMeshModel>(sound.data(), (int)sound.size());
    RecordingMeshModel* rejected =
        AKinemoModel::newLoadedModel<RecordingMeshModel>(newer.data(), (int)newer.size());
    testing::internal::GetCapturedStdout();

    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getModelContext()->getDrawDataCount(), 1);
    EXPECT_EQ(rejected, nullptr);
    EXPECT_EQ(Kinemo::getError(), 2000u);
    EXPECT_EQ(AKinemoModel::INSTANCE_COUNT, 1);
    delete loaded;
}

// ---- Replacing and keeping ------------------------------------------------------------

TEST_F(AKinemoModelLoadTest, LoadingAgainReplacesTheTreeAndRebuildsTheContext) {
    RecordingMeshModel model;
    ASSERT_EQ(loadBytes(model, soundFile(10, "D_FIRST")), 0);
    // Kept for an address comparison only. The second load frees this tree, so the pointer must
    // not be dereferenced afterwards.
    ModelImpl* firstRoot = model.getModelImpl();

    ASSERT_EQ(loadBytes(model, soundFile(10, "D_SECOND")), 0);

    EXPECT_NE(model.getModelImpl(), firstRoot);
    // One root and one mesh alive means that the old tree was destroyed and not merely replaced in
    // the model.
    EXPECT_EQ(ModelImpl::INSTANCE_COUNT, 1);
    EXPECT_EQ(DDTexture::INSTANCE_COUNT, 1);
    EXPECT_EQ(model.getDrawDataIndex("D_FIRST"), -1);
    EXPECT_EQ(model.getDrawDataIndex("D_SECOND"), 0);
    // Updating and drawing would reach freed meshes if the context still held pointers into the
    // first tree. One mesh gives exactly one texture call.
    model.update();
    model.draw();
    EXPECT_EQ(model.renderer.textureCalls.size(), 1u);
}

TEST_F(AKinemoModelLoadTest, EveryMalformedFileIsRejectedAndLeavesNoTrace) {
    RecordingMeshModel model;
    // A sound model with a changed parameter serves as the state to protect. Each malformed file
    // is loaded on top of it, and neither the tree nor the value 12 may change.
    ASSERT_EQ(loadBytes(model, soundFile(10)), 0);
    model.setParamFloat("PARAM_X", 12.0f);
    ModelImpl* keptRoot = model.getModelImpl();
    const DrawOrderRange rangeBefore = currentRange();

    for (const MalformedFile& file : malformedFiles()) {
        SCOPED_TRACE(file.what);
        // A first read interns the file's identifiers, which stay until dispose.
        RecordingMeshModel scratch;
        std::string output;
        loadCapturing(scratch, file.bytes, &output);
        // Counted after the scratch load, while scratch is still alive. It stays alive until the
        // end of the round, so its own blocks are in both counts and cancel out.
        const int blocksBefore = tmpBlocksInUse();

        EXPECT_EQ(loadCapturing(model, file.bytes, &output), 2002);

        EXPECT_TRUE(contains(output, "Model data check error : ")) << output;
        EXPECT_TRUE(contains(output, file.problem)) << output;
        EXPECT_TRUE(contains(output, "@AKinemoModel#loadModel_exe()")) << output;
        // From here on the checks cover what a failed load could leave behind: the static range,
        // temporary blocks, tree objects, and the name and parameter lookups of the model.
        EXPECT_EQ(currentRange(), rangeBefore);
        EXPECT_EQ(tmpBlocksInUse(), blocksBefore);
        // The count of 1 is the kept tree alone. Neither scratch nor the rejected second tree may
        // add to it.
        EXPECT_EQ(ModelImpl::INSTANCE_COUNT, 1);
        EXPECT_EQ(PartsData::INSTANCE_COUNT, 1);
        EXPECT_EQ(DDTexture::INSTANCE_COUNT, 1);
        EXPECT_EQ(model.getModelImpl(), keptRoot);
        EXPECT_EQ(model.getDrawDataIndex("D_FACE"), 0);
        EXPECT_EQ(model.getParamFloat("PARAM_X"), 12.0f);
    }
    // After all rejections the kept model must still run a frame, which also tests pointers that
    // the lookups above do not follow.
    model.update();
    model.draw();
    EXPECT_EQ(model.renderer.textureCalls.size(), 1u);
}

TEST_F(AKinemoModelLoadTest, RejectedFileLeavesTheDrawOrderRangeOfTheNextModel) {
    // The broken mesh has draw-order keys 0 and 1000, the next model only 500.
    const std::vector<std::uint8_t> broken = fileWithChangedMesh([](DDTextureDesc& m) { m.uvs = {}; });
    // A second way to fail: this content is sound and is rejected only at the end mark, after the
    // whole tree has been read. Both exits must leave the range alone.
    const std::vector<std::uint8_t> brokenEndMark =
        withLastFourBytes(fileWithMesh(soundTwoKeyMesh()), {0, 0, 0, 0});
    RecordingMeshModel rejected;
    std::string output;
    ASSERT_EQ(loadCapturing(rejected, broken, &output), 2002);
    ASSERT_EQ(loadCapturing(rejected, brokenEndMark, &output), 2001);

    RecordingMeshModel next;
    ASSERT_EQ(loadBytes(next, soundFile(10)), 0);
    next.update();

    EXPECT_EQ(IDrawData::totalMinOrder, 500);
    EXPECT_EQ(IDrawData::totalMaxOrder, 500);
    // One list per draw order from the minimum to the maximum: 500 - 500 + 1 = 1. With the keys 0
    // and 1000 left over it would be 1001.
    EXPECT_EQ(next.getModelContext()->drawOrderFirst->size(), 1);
}

TEST_F(AKinemoModelLoadTest, DrawablesTheRecordsDroppedDoNotWidenTheDrawOrderRange) {
    // A mesh with a huge draw order where the root expects its definition set:
    // read, dropped as the wrong kind, never checked.
    DDTextureDesc stray = rectangleMesh("D_STRAY", 0, 0, 1, 1, 2000000000);
    ModelWriter writer;
    writer.writeHeader(10);
    // The root record is written by hand because the normal writer cannot put a mesh in place of
    // the definition set. The order of the writes is the file layout and must match what the
    // reader expects.
    writer.beginRecord(136);
    writeDDTexture(writer, stray, 10);
    writer.beginVector(1);
    writePartsData(writer, meshModel({rectangleMesh("D_FACE", 0, 0, 1, 1, 700)}, 10).parts[0]);
    writer.endVector();
    writer.writeInt(400);
    writer.writeInt(300);
    writer.endRecord();
    writer.writeEndMark();
    RecordingMeshModel model;

    ASSERT_EQ(loadBytes(model, writer.bytes()), 0);
    model.update();

    // The minimum is 500 although the only mesh has 700, so the range grows from 500 and is not
    // set to the mesh's own value.
    EXPECT_EQ(IDrawData::totalMinOrder, 500);
    EXPECT_EQ(IDrawData::totalMaxOrder, 700);
    // 700 - 500 + 1 = 201 lists. Had the dropped mesh counted, the size would be 2000000000 - 500
    // + 1, about two billion lists.
    EXPECT_EQ(model.getModelContext()->drawOrderFirst->size(), 201);
}

TEST_F(AKinemoModelLoadTest, ModelWithTooManyDrawablesIsRejected) {
    // The two sides of the limit: 65535 drawables must load and one more must not.
    for (int drawableCount : {65535, 65536}) {
        SCOPED_TRACE(std::to_string(drawableCount) + " drawables");
        // A drawable with one key form and no vertices, the least that passes the check, keeps a
        // model of this size affordable to build and load.
        DDTextureDesc empty;
        empty.name = "D_EMPTY";
        empty.drawOrders = {500};
        empty.opacities = {1.0f};
        empty.keyForms = {{}};
        ModelImplDesc model = meshModel(std::vector<DDTextureDesc>(drawableCount, empty), 10);
        RecordingMeshModel loaded;
        std::string output;

        const int result = loadCapturing(loaded, modelFileBytes(model, 10), &output);

        EXPECT_EQ(result, drawableCount <= 65535 ? 0 : 2002);
        // The index in the message counts from 0 and the number from 1, so index 65535 is drawable
        // number 65536, the first one over the limit.
        EXPECT_EQ(contains(output,
                           "drawable 65535 \"D_EMPTY\" of part 0 \"PARTS_01\" is drawable number 65536; a "
                           "model holds at most 65535"),
                  result != 0)
            << output.substr(0, 300);
    }
}

// ---- Memory ----------------------------------------------------------------------------

class AKinemoModelLoadMemoryTest : public kinemo::test::LibraryTest {
protected:
    // Puts the counting allocator under the whole library for these tests, so pages can be counted
    // as well as blocks.
    kinemo::LDAllocator* libraryAllocator() override { return &allocator; }

    kinemo::test::CountingAllocator allocator;
};

TEST_F(AKinemoModelLoadMemoryTest, RepeatedRejectedLoadsKeepThePagesTheyFound) {
    const std::vector<std::uint8_t> broken = fileWithChangedMesh([](DDTextureDesc& m) { m.indices[0] = 4; });
    const std::vector<std::uint8_t> noEndMark = withLastFourBytes(soundFile(10), {1, 2, 3, 4});
    RecordingMeshModel model;
    ASSERT_EQ(loadBytes(model, soundFile(10)), 0);
    // A single capture spans all the loads. loadCapturing would open a second one, so the loads
    // below call loadBytes directly.
    testing::internal::CaptureStdout();
    // One round of each failure before counting: first reads may intern names and draw pages that
    // stay. Only growth after that would be a leak.
    loadBytes(model, broken);
    loadBytes(model, noEndMark);
    const int pagesBefore = allocator.liveCount();
    const int blocksBefore = tmpBlocksInUse();

    // 50 rounds with two failures each make 100 rejected loads, enough for even one lost block per
    // load to show in the block count.
    for (int round = 0; round < 50; ++round) {
        EXPECT_EQ(loadBytes(model, broken), 2002);
        EXPECT_EQ(loadBytes(model, noEndMark), 2001);
    }
    testing::internal::GetCapturedStdout();

    // Pages and blocks are compared separately: a few lost blocks can fit into a page that already
    // exists and would not change the page count.
    EXPECT_EQ(allocator.liveCount(), pagesBefore);
    EXPECT_EQ(tmpBlocksInUse(), blocksBefore);
}

}  // namespace
}  // namespace test
}  // namespace kinemo
