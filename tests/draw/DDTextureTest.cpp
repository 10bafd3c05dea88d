/*
 * Tests DDTexture from file bytes to renderer call. The reading tests write one mesh record with
 * ModelWriter, read it back through BReader and compare its fields and the kind of memory its
 * buffers came from. The drawing tests load or build a RecordingMeshModel, run update() and then
 * draw(), and compare the recorded texture calls with the mesh and its DDTextureContext, which
 * holds the vertex arrays and the count of unchanged frames. The double buffer flag is global: its
 * value at init decides which arrays a context gets, and it is reset after the tests that change
 * it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/draw/DDTexture.h"
#include "kinemo/draw/DDTextureContext.h"
#include "kinemo/io/BReader.h"
#include "kinemo/memory/MemoryHolderFixed.h"
#include "kinemo/memory/MemoryParam.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/model/PartsData.h"
#include "memory/CountingAllocator.h"
#include "support/LibraryTest.h"
#include "support/MalformedModelFiles.h"
#include "support/MeshModelFiles.h"
#include "support/TestDeformer.h"
#include "support/TestModelBuilder.h"

namespace kinemo {
namespace test {
namespace {

// Comes back intact only if the record reader stopped exactly at the end of the record; one int
// too many or too few would put other bytes in its place.
const int SENTINEL = 0x12345678;

// The bytes of one mesh record followed by the int SENTINEL, for a file of formatVersion.
std::vector<std::uint8_t> meshRecordBytes(const DDTextureDesc& mesh, int formatVersion) {
    ModelWriter writer;
    writeDDTexture(writer, mesh, formatVersion);
    writer.writeInt(SENTINEL);
    return writer.bytes();
}

// Reads one mesh record from bytes as a file of formatVersion would hold it;
// *followingInt receives the int after the record.
DDTexture* readMesh(const std::vector<std::uint8_t>& bytes, int formatVersion, MemoryParam* memParam,
                    int* followingInt = nullptr) {
    BReader reader(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    reader.setFormatVersion(formatVersion);
    DDTexture* mesh = reader.readRecord<DDTexture>(memParam, DDTexture::CLASS_NO);
    const int after = reader.readInt();
    if (followingInt != nullptr) *followingInt = after;
    return mesh;
}

// The cast is unchecked. It holds because the models in these tests contain no draw data other
// than DDTexture meshes; the same goes for contextOf().
DDTexture* meshOf(AKinemoModel& model, int index) {
    return static_cast<DDTexture*>(model.getDrawData(index));
}

DDTextureContext* contextOf(AKinemoModel& model, int index) {
    return static_cast<DDTextureContext*>(model.getModelContext()->getDrawContext(index));
}

// Copies the values, so a comparison covers the whole array and a failure prints it, where
// comparing the pointers would only compare addresses.
std::vector<float> floatsAt(const float* values, int count) {
    return std::vector<float>(values, values + count);
}

class DDTextureTest : public kinemo::test::LibraryTest {};

// ---- Reading --------------------------------------------------------------------

struct OptionCase {
    // The two Written fields go into the file; the fields after them are what the mesh must report
    // once it has been read.
    int formatVersion;
    int optionFlagWritten;
    int optionValueWritten;
    int optionFlag;
    int optionValue;
    int colorCompositionType;
    bool culling;
};

TEST_F(DDTextureTest, OptionBitsAreReadFromFormatVersionEight) {
    // Worked through for 0x25, binary 100101: bit 0 is set, so the extra int 77 follows; bits 1-4
    // are 0010, composition 2; bit 5 is set, so culling is off. For 0x1E, binary 011110, bits 1-4
    // are all set and give 15, while no extra int follows and culling stays on.
    const OptionCase cases[] = {
        // Before version 8 no option int is written or read.
        {7, 0x25, 77, 0, 0, 0, true},
        {8, 0x00, 0, 0, 0, 0, true},
        // Bit 0: one more int; bits 1-4: composition; bit 5: no culling.
        {8, 0x25, 77, 0x25, 77, 2, false},
        {8, 0x06, 0, 0x06, 0, 3, true},
        {10, 0x1E, 0, 0x1E, 0, 15, true},
        {10, 0x21, -9, 0x21, -9, 0, false},
        {10, 0x02, 0, 0x02, 0, 1, true},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.formatVersion) + ", option " +
                     std::to_string(c.optionFlagWritten));
        DDTextureDesc desc = rectangleMesh("D_MESH", 0, 0, 10, 10);
        desc.optionFlag = c.optionFlagWritten;
        desc.optionValue = c.optionValueWritten;
        int followingInt = 0;
        DDTexture* mesh =
            readMesh(meshRecordBytes(desc, c.formatVersion), c.formatVersion, nullptr, &followingInt);

        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(followingInt, SENTINEL);
        EXPECT_EQ(mesh->getOptionFlag(), c.optionFlag);
        EXPECT_EQ(mesh->getOptionValue(), c.optionValue);
        EXPECT_EQ(mesh->getColorCompositionType(), c.colorCompositionType);
        EXPECT_EQ(mesh->isCulling(), c.culling);
        delete mesh;
    }
}

TEST_F(DDTextureTest, ReadsCountsIndicesKeyFormsAndTextureCoordinates) {
    DDTextureDesc desc = test::soundTwoKeyMesh();
    desc.textureNo = 3;
    // 65535 is the largest value an unsigned short holds and shows that the full 16 bits survive
    // reading. It points far beyond the four vertices, which does no harm here because this mesh
    // is never drawn.
    desc.indices = {0, 1, 2, 65535, 3, 2};

    DDTexture* mesh = readMesh(meshRecordBytes(desc, 10), 10, nullptr);

    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getType(), 2);
    EXPECT_EQ(mesh->getTextureNo(), 3);
    EXPECT_EQ(mesh->getNumPoints(), 4);
    EXPECT_EQ(mesh->getNumPolygons(), 2);
    int polygonCount = 0;
    const unsigned short* indices = mesh->getIndexArray(&polygonCount);
    EXPECT_EQ(polygonCount, 2);
    ASSERT_EQ(mesh->getIndexArrayCount(), 6);
    EXPECT_EQ(std::vector<unsigned short>(indices, indices + 6),
              (std::vector<unsigned short>{0, 1, 2, 65535, 3, 2}));
    ASSERT_NE(mesh->getPivotPoints(), nullptr);
    ASSERT_EQ(mesh->getPivotPoints()->size(), 2);
    // Each point takes two floats, x and y, so four points make eight values per key form; the
    // texture coordinates below have the same layout.
    EXPECT_EQ(floatsAt((*mesh->getPivotPoints())[1], 8), desc.keyForms[1]);
    ASSERT_EQ(mesh->getUvsCount(), 8);
    EXPECT_EQ(floatsAt(mesh->getUvs(), 8), desc.uvs);
    delete mesh;
}

TEST_F(DDTextureTest, KeyFormOfAnotherLengthArrivesAsNullEntry) {
    DDTextureDesc desc = test::soundTwoKeyMesh();
    // Four floats are half of the eight that four points need. The bad key form is still consumed
    // in full, so the sentinel is found, and its slot stays in the list as null, so key numbers do
    // not shift.
    desc.keyForms[1].resize(4);

    int followingInt = 0;
    DDTexture* mesh = readMesh(meshRecordBytes(desc, 10), 10, nullptr, &followingInt);

    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(followingInt, SENTINEL);
    ASSERT_EQ(mesh->getPivotPoints()->size(), 2);
    EXPECT_NE((*mesh->getPivotPoints())[0], nullptr);
    EXPECT_EQ((*mesh->getPivotPoints())[1], nullptr);
    delete mesh;
}

// A started library whose pages come from a recording allocator, so a test can
// tell which holder type a buffer was carved from.
class DDTextureMemoryTest : public kinemo::test::LibraryTest {
protected:
    // The allocator is a member of this class, so it is built after the LibraryTest part of the
    // object and destroyed before it. The library has to be started and stopped between those two
    // moments.
    kinemo::LDAllocator* libraryAllocator() override { return &allocator; }

    // The type of the page that holds address, or -1 when no live page does. The
    // latest request at an address is the live one.
    int pageTypeOf(const void* address) const {
        const char* byte = static_cast<const char*>(address);
        for (auto request = allocator.requests.rbegin(); request != allocator.requests.rend(); ++request) {
            const char* page = static_cast<const char*>(request->ptr);
            if (page == nullptr || !allocator.isLive(page)) continue;
            // The range is half open: the byte just past a page does not belong to it, which
            // matters when two pages lie side by side.
            if (byte >= page && byte < page + request->size) return request->type;
        }
        return -1;
    }

    kinemo::test::CountingAllocator allocator;
};

TEST_F(DDTextureMemoryTest, IndexAndTextureCoordinatesAreGpuMemoryAndKeyFormsAreNot) {
    // The holders are declared before memParam, which points to them, and the mesh is deleted
    // while all three still exist.
    MemoryHolderFixed mainHolder(LDAllocator::MAIN, "test-main", MemoryHolderFixed::defaultPageSize);
    MemoryHolderFixed gpuHolder(LDAllocator::GPU, "test-gpu", MemoryHolderFixed::defaultPageSize);
    MemoryParam memParam(&mainHolder, &gpuHolder);

    DDTexture* mesh = readMesh(meshRecordBytes(rectangleMesh("D_MESH", 0, 0, 10, 20), 10), 10, &memParam);

    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(pageTypeOf(mesh->getIndexArray(nullptr)), LDAllocator::GPU);
    EXPECT_EQ(pageTypeOf(mesh->getUvs()), LDAllocator::GPU);
    EXPECT_EQ(pageTypeOf((*mesh->getPivotPoints())[0]), LDAllocator::MAIN);
    // Reading has to switch to GPU memory for the two buffers and back again. Left on GPU, later
    // allocations through the same memParam would land in the wrong pages.
    EXPECT_EQ(memParam.getCurAllocType(), LDAllocator::MAIN);
    delete mesh;
}

struct ContextArrayCase {
    const char* parent;  // "" for none
    bool doubleBuffer;
    bool hasTransformed;
    bool hasOwnDrawPoints;
};

TEST_F(DDTextureMemoryTest, ContextArraysFollowParentAndDoubleBuffering) {
    // A transformed array is expected only with a real parent, and DST_BASE, the canvas, does not
    // count as one. An own draw array depends on double buffering alone. No deformer named
    // B_PARENT exists in the context, so the name by itself decides.
    const ContextArrayCase cases[] = {
        {"", false, false, false},        {"", true, false, true},        {"DST_BASE", false, false, false},
        {"B_PARENT", false, true, false}, {"B_PARENT", true, true, true},
    };
    for (const ContextArrayCase& c : cases) {
        SCOPED_TRACE(std::string("parent \"") + c.parent + "\", double buffer " +
                     (c.doubleBuffer ? "on" : "off"));
        // Must be set before init() below, which allocates the arrays according to it.
        Kinemo::flag_vertexDoubleBufferEnabled = c.doubleBuffer;
        DDTextureDesc desc = rectangleMesh("D_MESH", 0, 0, 10, 20);
        desc.parent = c.parent;
        DDTexture* mesh = readMesh(meshRecordBytes(desc, 10), 10, nullptr);
        ModelContext ctx(nullptr);

        DDTextureContext* context = static_cast<DDTextureContext*>(mesh->init(ctx));

        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->tmpBaseDataIndex, -2);
        EXPECT_EQ(context->unchangedCount, 0);
        EXPECT_TRUE(context->available);
        EXPECT_EQ(context->baseOpacity, 1.0f);
        ASSERT_NE(context->interpolatedPoints, nullptr);
        EXPECT_EQ(pageTypeOf(context->interpolatedPoints), LDAllocator::GPU);
        EXPECT_EQ(context->transformedPoints != nullptr, c.hasTransformed);
        if (c.hasTransformed) {
            EXPECT_EQ(pageTypeOf(context->transformedPoints), LDAllocator::GPU);
        }
        EXPECT_EQ(context->drawPoints != nullptr, c.hasOwnDrawPoints);
        if (c.hasOwnDrawPoints) {
            EXPECT_EQ(pageTypeOf(context->drawPoints), LDAllocator::GPU);
        }
        EXPECT_EQ(ctx.getMemoryParam()->getCurAllocType(), LDAllocator::MAIN);
        // The context goes first, then the mesh that made it, and ctx last, when it leaves the
        // scope at the end of the pass.
        delete context;
        delete mesh;
    }
    Kinemo::flag_vertexDoubleBufferEnabled = false;
}

// ---- Drawing a loaded model -----------------------------------------------------

class DDTextureDrawTest : public kinemo::test::LibraryTest {
protected:
    // Resetting the flag here instead of at the end of each test also covers a test that a failed
    // ASSERT leaves early.
    void TearDown() override {
        Kinemo::flag_vertexDoubleBufferEnabled = false;
        kinemo::test::LibraryTest::TearDown();
    }

    // Loads the meshes as the one part of model and runs one frame.
    void loadAndRunFrame(RecordingMeshModel& model, const std::vector<DDTextureDesc>& meshes,
                         int version = 10) {
        ASSERT_EQ(loadBytes(model, modelFileBytes(meshModel(meshes, version), version)), 0);
        runFrame(model);
    }

    // update() computes the vertices and opacities, and draw() hands them to the renderer, so a
    // parameter or part opacity has to be set before this call to show in the frame.
    void runFrame(RecordingMeshModel& model) {
        model.update();
        model.draw();
    }

    // Needs at least one recorded call, as back() on an empty list is undefined. Calls pile up
    // over the frames, so this is the newest one and not the only one.
    const RecordingDrawParam::TextureCall& lastCall(RecordingMeshModel& model) {
        return model.renderer.textureCalls.back();
    }
};

TEST_F(DDTextureDrawTest, RendererGetsTheMeshWithOwnTimesPartOpacity) {
    RecordingMeshModel model;
    DDTextureDesc desc = rectangleMesh("D_MESH", 0, 0, 10, 20);
    desc.opacities = {0.5f};
    desc.textureNo = 4;
    desc.optionFlag = 0x24;  // multiplicative, no culling
    ASSERT_EQ(loadBytes(model, modelFileBytes(meshModel({desc}, 10), 10)), 0);
    model.setPartsOpacity(0, 0.5f);
    // Starts as the opposite of what the mesh asks for, so a false in the recorded call proves
    // that drawing the mesh changed it.
    model.renderer.culling = true;

    runFrame(model);

    ASSERT_EQ(model.renderer.textureCalls.size(), 1u);
    const RecordingDrawParam::TextureCall& call = lastCall(model);
    DDTexture* mesh = meshOf(model, 0);
    EXPECT_EQ(call.textureNo, 4);
    EXPECT_EQ(call.indexCount, 6);
    EXPECT_EQ(call.vertexCount, 4);
    EXPECT_EQ(call.indexArray, mesh->getIndexArray(nullptr));
    EXPECT_EQ(call.uvArray, mesh->getUvs());
    // 0.5 from the mesh's key times 0.5 from the part.
    EXPECT_EQ(call.opacity, 0.25f);
    EXPECT_EQ(call.colorCompositionType, 2);
    EXPECT_FALSE(call.culling);
}

TEST_F(DDTextureDrawTest, NegativeTextureNumberIsDrawnAsOne) {
    RecordingMeshModel model;
    DDTextureDesc untextured = rectangleMesh("D_NONE", 0, 0, 10, 20);
    untextured.textureNo = -1;
    DDTextureDesc textured = rectangleMesh("D_FIVE", 0, 0, 10, 20, 600);
    textured.textureNo = 5;

    loadAndRunFrame(model, {untextured, textured});

    ASSERT_EQ(model.renderer.textureCalls.size(), 2u);
    EXPECT_EQ(model.renderer.textureCalls[0].textureNo, 1);
    EXPECT_EQ(model.renderer.textureCalls[1].textureNo, 5);
    // The mesh itself reports 1 as well, so the replacement is not confined to the renderer call.
    EXPECT_EQ(meshOf(model, 0)->getTextureNo(), 1);
}

TEST_F(DDTextureDrawTest, MeshWithoutParentDrawsItsBlendedVertices) {
    RecordingMeshModel model;
    DDTextureDesc desc = rectangleMesh("D_MESH", 0, 0, 0, 0);
    desc.pivots = {{"PARAM_X", {0.0f, 1.0f}}};
    desc.drawOrders = {500, 500};
    desc.opacities = {1.0f, 1.0f};
    // At PARAM_X 0.25 each value is a quarter of the second key form, because the first is all
    // zero: 100 becomes 25, -200 becomes -50 and 16 becomes 4. Eight different values also reveal
    // swapped coordinates.
    desc.keyForms = {{0, 0, 0, 0, 0, 0, 0, 0}, {100, 200, 300, 400, -100, -200, 8, 16}};
    ASSERT_EQ(loadBytes(model, modelFileBytes(meshModel({desc}, 10), 10)), 0);
    model.setParamFloat("PARAM_X", 0.25f);

    runFrame(model);

    ASSERT_EQ(model.renderer.textureCalls.size(), 1u);
    DDTextureContext* context = contextOf(model, 0);
    // With no parent there is no transform step, so the blended array itself goes to the renderer
    // without a copy.
    EXPECT_EQ(lastCall(model).vertexArray, context->interpolatedPoints);
    EXPECT_EQ(floatsAt(lastCall(model).vertexArray, 8),
              (std::vector<float>{25, 50, 75, 100, -25, -50, 2, 4}));
    int pointCount = 0;
    EXPECT_EQ(model.getTransformedPoints(0, &pointCount), context->interpolatedPoints);
    EXPECT_EQ(pointCount, 4);
}

struct DoubleBufferCase {
    bool doubleBuffer;
    // For frames 2, 3 and 4 (frame 1 blends the original vertices, then the key
    // form is changed): whether the drawn array holds the changed vertices, and
    // whether it is the array of frame 1.
    bool changed[3];
    bool sameArrayAsFirst[3];
};

TEST_F(DDTextureDrawTest, DoubleBufferingBlendsOnlyInTheFirstUnchangedFrame) {
    // Without double buffering nothing is blended after frame 1, so the same array keeps its old
    // vertices. With it, frame 2 blends once more into the other array and picks up the change;
    // frame 3 returns to the first array, which still holds the old vertices, and frame 4 draws
    // changed ones again.
    const DoubleBufferCase cases[] = {
        {false, {false, false, false}, {true, true, true}},
        {true, {true, false, true}, {false, true, false}},
    };
    for (const DoubleBufferCase& c : cases) {
        SCOPED_TRACE(c.doubleBuffer ? "double buffer on" : "double buffer off");
        Kinemo::flag_vertexDoubleBufferEnabled = c.doubleBuffer;
        RecordingMeshModel model;
        loadAndRunFrame(model, {rectangleMesh("D_MESH", 0, 0, 10, 20)});
        const float* firstArray = lastCall(model).vertexArray;
        EXPECT_EQ(floatsAt(firstArray, 8), (std::vector<float>{0, 0, 10, 0, 0, 20, 10, 20}));

        // The parameters stay unchanged; only a blend picks up the new key form.
        float* keyForm = (*meshOf(model, 0)->getPivotPoints())[0];
        // Writes straight into the mesh's own key form, which the model does not notice as a
        // parameter change. The first vertex value was 0, so finding 7 there tells a fresh blend
        // from an old one.
        for (int i = 0; i < 8; ++i) keyForm[i] = 7.0f;
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame + 2));
            runFrame(model);
            const float* drawn = lastCall(model).vertexArray;
            EXPECT_EQ(drawn[0] == 7.0f, c.changed[frame]);
            EXPECT_EQ(drawn == firstArray, c.sameArrayAsFirst[frame]);
        }
        // Frame 2 still blends with double buffering, and the count ends one lower there than
        // without it.
        EXPECT_EQ(contextOf(model, 0)->unchangedCount, c.doubleBuffer ? 2 : 3);
    }
}

TEST_F(DDTextureDrawTest, ChangedParameterBlendsAgainWithDoubleBuffering) {
    Kinemo::flag_vertexDoubleBufferEnabled = true;
    RecordingMeshModel model;
    DDTextureDesc desc = rectangleMesh("D_MESH", 0, 0, 0, 0);
    desc.pivots = {{"PARAM_X", {0.0f, 1.0f}}};
    desc.drawOrders = {500, 500};
    desc.opacities = {1.0f, 1.0f};
    desc.keyForms = {{0, 0, 0, 0, 0, 0, 0, 0}, {100, 100, 100, 100, 100, 100, 100, 100}};
    loadAndRunFrame(model, {desc});
    // Two more frames without a change bring the mesh to the point where it no longer blends, as
    // the test above shows. The blend after them can then only come from the new parameter value.
    runFrame(model);
    runFrame(model);

    model.setParamFloat("PARAM_X", 0.5f);
    runFrame(model);

    // Halfway between the keys 0 and 1, the value is halfway between 0 and 100.
    EXPECT_EQ(lastCall(model).vertexArray[0], 50.0f);
    EXPECT_EQ(contextOf(model, 0)->unchangedCount, 0);
}

TEST_F(DDTextureDrawTest, SwitchingDoubleBufferingOnAfterInitKeepsTheSingleArray) {
    RecordingMeshModel model;
    ASSERT_EQ(loadBytes(model, modelFileBytes(meshModel({rectangleMesh("D_MESH", 0, 0, 10, 20)}, 10), 10)),
              0);

    // The context was built without a third array; the switch must not make it
    // rotate arrays it does not have.
    Kinemo::flag_vertexDoubleBufferEnabled = true;
    runFrame(model);
    const float* firstArray = lastCall(model).vertexArray;
    runFrame(model);
    runFrame(model);

    // Rules out that the comparison below passes merely because both pointers are null.
    ASSERT_NE(firstArray, nullptr);
    EXPECT_EQ(lastCall(model).vertexArray, firstArray);
    EXPECT_EQ(floatsAt(lastCall(model).vertexArray, 8), (std::vector<float>{0, 0, 10, 0, 0, 20, 10, 20}));
    EXPECT_FALSE(contextOf(model, 0)->doubleBuffered);
}

TEST_F(DDTextureDrawTest, SwitchingDoubleBufferingOffAfterInitKeepsRotatingItsArrays) {
    Kinemo::flag_vertexDoubleBufferEnabled = true;
    RecordingMeshModel model;
    loadAndRunFrame(model, {rectangleMesh("D_MESH", 0, 0, 10, 20)});
    const float* firstArray = lastCall(model).vertexArray;

    // The context already has its extra array and goes by its own state, not by the global flag,
    // so the next frame must still change arrays. The vertices stay the same because the second
    // array receives a blend of the same key form.
    Kinemo::flag_vertexDoubleBufferEnabled = false;
    runFrame(model);

    EXPECT_NE(lastCall(model).vertexArray, firstArray);
    EXPECT_EQ(floatsAt(lastCall(model).vertexArray, 8), (std::vector<float>{0, 0, 10, 0, 0, 20, 10, 20}));
    // Deleting the model frees the three arrays once each (checked by the sanitizer build).
}

TEST_F(DDTextureDrawTest, MeshOutOfRangeIsNeitherBlendedNorDrawn) {
    RecordingMeshModel model;
    DDTextureDesc desc = rectangleMesh("D_MESH", 0, 0, 0, 0);
    desc.pivots = {{"PARAM_X", {0.0f, 1.0f}}};
    desc.drawOrders = {500, 500};
    desc.opacities = {1.0f, 1.0f};
    desc.keyForms = {{0, 0, 0, 0, 0, 0, 0, 0}, {100, 100, 100, 100, 100, 100, 100, 100}};
    loadAndRunFrame(model, {desc});
    // Frame 1 is within the key range and drawn, which gives the count that must not grow
    // afterwards.
    ASSERT_EQ(model.renderer.textureCalls.size(), 1u);

    model.setParamFloat("PARAM_X", 2.0f);
    runFrame(model);

    EXPECT_EQ(model.renderer.textureCalls.size(), 1u);
    EXPECT_TRUE(contextOf(model, 0)->outOfRange);
    // Still the value from frame 1. Had the mesh been blended with the value held at the last key,
    // this would be 100.
    EXPECT_EQ(contextOf(model, 0)->interpolatedPoints[0], 0.0f);
}

// ---- Meshes with a parent deformer (built in code) ----------------------------------

class DDTextureParentTest : public kinemo::test::LibraryTest {
protected:
    // A mesh read from the writer's bytes into model's root record memory,
    // attached to part.
    DDTexture* addMesh(RecordingMeshModel& model, PartsData* part, const DDTextureDesc& desc) {
        // The mesh lives in the model's memory and is handed to part, so the tests do not delete
        // it.
        DDTexture* mesh = readMesh(meshRecordBytes(desc, 10), 10, model.getModelImpl()->getMemoryParam());
        part->addDrawData(mesh);
        return mesh;
    }
};

TEST_F(DDTextureParentTest, ParentMapsTheVerticesAndItsOpacityIsMultipliedIn) {
    RecordingMeshModel model;
    PartsData* part = addTestPart(model, "PARTS_01");
    TestDeformer* parent = new (UtMemory::tmpMemoryParam) TestDeformer("B_PARENT", nullptr);
    parent->offsetX = 10.0f;
    parent->offsetY = 20.0f;
    // With no parameter there is a single key, so the parent's opacity is a constant 0.8.
    parent->setOpacityKeys(makeTestPivots({}), makeTestKeys<float>({0.8f}));
    part->addBaseData(parent);
    DDTextureDesc desc = rectangleMesh("D_MESH", 0, 0, 1, 2);
    desc.parent = "B_PARENT";
    desc.opacities = {0.5f};
    addMesh(model, part, desc);
    // Parent and mesh are both attached by now; init() sets up the contexts that contextOf() reads
    // later.
    model.init();
    model.setPartsOpacity(0, 0.5f);

    model.update();
    model.draw();

    ASSERT_EQ(model.renderer.textureCalls.size(), 1u);
    const RecordingDrawParam::TextureCall& call = model.renderer.textureCalls[0];
    DDTextureContext* context = contextOf(model, 0);
    // 0.5 from the mesh times 0.5 from the part times 0.8 from the parent. Halving a float twice
    // loses no precision, so the exact comparison with 0.2f holds.
    EXPECT_EQ(call.opacity, 0.2f);
    EXPECT_EQ(call.vertexArray, context->transformedPoints);
    // The parent adds its offset (10, 20) to each point, so the corner (1, 2) arrives at (11, 22).
    EXPECT_EQ(floatsAt(call.vertexArray, 8), (std::vector<float>{10, 20, 11, 20, 10, 22, 11, 22}));
    // The blended points are untouched: the transform writes to an array of its own, so the offset
    // cannot add up over frames that skip the blend.
    EXPECT_EQ(floatsAt(context->interpolatedPoints, 8), (std::vector<float>{0, 0, 1, 0, 0, 2, 1, 2}));
    EXPECT_EQ(model.getTransformedPoints(0, nullptr), context->transformedPoints);
}

TEST_F(DDTextureParentTest, MissingParentIsReportedEveryFrameAndNotDrawn) {
    RecordingMeshModel model;
    PartsData* part = addTestPart(model, "PARTS_01");
    DDTextureDesc desc = rectangleMesh("D_MESH", 0, 0, 1, 2);
    desc.parent = "B_NOWHERE";
    addMesh(model, part, desc);
    model.init();

    // Capturing starts after init(), so only messages from the frames are counted.
    testing::internal::CaptureStdout();
    model.update();
    model.update();
    model.draw();
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(model.renderer.textureCalls.empty());
    EXPECT_FALSE(contextOf(model, 0)->available);
    const std::string message = "Target BaseData[B_NOWHERE] is not available.";
    const std::size_t first = output.find(message);
    ASSERT_NE(first, std::string::npos) << output;
    // The search goes on just behind the first hit, so a second hit means that the second update()
    // reported the parent again.
    EXPECT_NE(output.find(message, first + 1), std::string::npos) << output;
}

TEST_F(DDTextureParentTest, ParentOutOfRangeMakesTheMeshUnavailable) {
    RecordingMeshModel model;
    PartsData* part = addTestPart(model, "PARTS_01");
    TestDeformer* parent = new (UtMemory::tmpMemoryParam) TestDeformer("B_PARENT", nullptr);
    // Both keys hold opacity 1, so the parent never fades the mesh out; only the key range of
    // PARAM_P can stop it from being drawn.
    parent->setOpacityKeys(makeTestPivots({{"PARAM_P", {0.0f, 1.0f}}}), makeTestKeys<float>({1.0f, 1.0f}));
    part->addBaseData(parent);
    DDTextureDesc desc = rectangleMesh("D_MESH", 0, 0, 1, 2);
    desc.parent = "B_PARENT";
    addMesh(model, part, desc);
    model.init();
    model.update();
    model.draw();
    ASSERT_EQ(model.renderer.textureCalls.size(), 1u);

    // 5 lies past the parent's last key at 1. The mesh has no parameter of its own here, so the
    // count staying at one shows that the parent's state reaches it.
    model.setParamFloat("PARAM_P", 5.0f);
    model.update();
    model.draw();

    EXPECT_EQ(model.renderer.textureCalls.size(), 1u);
    EXPECT_FALSE(contextOf(model, 0)->available);
}

}  // namespace
}  // namespace test
}  // namespace kinemo
