#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/model/ModelContext.h"
#include "support/DeformerTestModel.h"
#include "support/LibraryTest.h"
#include "tools/writer/FaceModelWriter.h"
#include "tools/writer/SceneModelWriter.h"

namespace {

using kinemo::Kinemo;
using kinemo::test::RecordingDrawParam;
using kinemo::test::RecordingModel;

// A chain of every kind of parent: a rotation on the canvas, a warp under it,
// a rotation under the warp and a warp under that rotation, with meshes under
// each of them, one on the canvas and, when withLostMesh, one under a deformer
// that does not exist (which prints a message every frame). P0 and P1 have limits -1 ... 2 and pivots 0 and
// 1, so values above 1 put the objects keyed on them out of range.
kinemo::ModelImplDesc chainModel(bool withLostMesh) {
    using namespace kinemo;
    auto pivots = [](std::vector<const char*> names) {
        std::vector<PivotsDesc> list;
        for (const char* name : names) list.push_back({name, {0.0f, 1.0f}});
        return list;
    };
    auto rotation = [&](const char* name, const char* parent, float turn) {
        BDAffineDesc affine;
        affine.name = name;
        affine.parent = parent;
        affine.pivots = pivots({"P0"});
        AffineEntDesc lower;
        lower.originX = 0.4f;
        lower.originY = 0.3f;
        lower.rotationDeg = turn;
        AffineEntDesc upper = lower;
        upper.rotationDeg = -2.0f * turn;
        upper.scaleX = 1.5f;
        affine.affines = {lower, upper};
        affine.opacities = {1.0f, 0.5f};
        return bdAffine(affine, 10);
    };
    auto warp = [&](const char* name, const char* parent, float left, float size) {
        BDBoxGridDesc grid;
        grid.name = name;
        grid.parent = parent;
        grid.col = 2;
        grid.row = 2;
        grid.pivots = pivots({"P1"});
        std::vector<float> bent = rectGrid(2, 2, left, left, size, size);
        bent[8] += 0.3f * size;
        bent[9] -= 0.2f * size;
        grid.grids = {rectGrid(2, 2, left, left, size, size), bent};
        return bdBoxGrid(grid, 10);
    };
    auto mesh = [&](const char* name, const char* parent, std::vector<const char*> keyedOn, float scale) {
        DDTextureDesc texture =
            test::testMesh(name, parent, {0.1f, 0.2f, 0.9f, 0.1f, 0.5f, 0.8f, 0.3f, 0.6f});
        texture.pivots = pivots(keyedOn);
        int keyForms = 1 << keyedOn.size();
        texture.drawOrders.assign(keyForms, 500);
        texture.opacities.clear();
        texture.keyForms.clear();
        for (int k = 0; k < keyForms; ++k) {
            texture.opacities.push_back(1.0f - 0.25f * (float)k);
            std::vector<float> vertices = {0.1f, 0.2f, 0.9f, 0.1f, 0.5f, 0.8f, 0.3f, 0.6f};
            for (float& v : vertices) v = scale * (v + 0.05f * (float)k);
            texture.keyForms.push_back(vertices);
        }
        return ddTexture(texture, 10);
    };

    ModelImplDesc model;
    model.canvasWidth = 400;
    model.canvasHeight = 400;
    model.params = {{"P0", -1.0f, 2.0f, 0.0f}, {"P1", -1.0f, 2.0f, 0.0f}};
    PartsDataDesc part;
    part.name = "PARTS_CHAIN";
    part.deformers = {rotation("D_ROOT", "DST_BASE", 20.0f), warp("D_WARP", "D_ROOT", -100.0f, 200.0f),
                      rotation("D_ARM", "D_WARP", -35.0f), warp("D_INNER", "D_ARM", -30.0f, 60.0f)};
    part.drawables = {mesh("M_CANVAS", "DST_BASE", {"P1"}, 300.0f), mesh("M_ROOT", "D_ROOT", {"P0"}, 80.0f),
                      mesh("M_WARP", "D_WARP", {"P0"}, 1.0f), mesh("M_ARM", "D_ARM", {"P1"}, 40.0f),
                      mesh("M_INNER", "D_INNER", {"P0", "P1"}, 1.0f)};
    if (withLostMesh) part.drawables.push_back(mesh("M_LOST", "D_NONE", {"P0"}, 1.0f));
    model.parts.push_back(part);
    return model;
}

// Parameter values of a frame sequence: both move, one moves, nothing moves,
// out of range and back, in turns.
struct FrameValues {
    float p0;
    float p1;
};
const FrameValues FRAMES[] = {
    {0.25f, 0.5f},  {0.5f, 0.75f},  {0.5f, 0.75f}, {0.5f, 0.75f}, {0.5f, 0.75f},  {0.75f, 0.75f},
    {0.75f, 0.75f}, {0.75f, 0.75f}, {0.75f, 1.5f}, {0.75f, 1.5f}, {0.75f, 0.25f}, {0.75f, 0.25f},
    {0.75f, 0.25f}, {0.0f, 1.0f},   {0.0f, 1.0f},  {1.0f, 0.0f},  {1.0f, 0.0f},   {1.0f, 0.0f},
};

// FNV-1a over bytes.
void mix(std::uint64_t& hash, const void* bytes, std::size_t size) {
    const unsigned char* byte = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ byte[i]) * 1099511628211ull;
}

// What one frame drew: every call's vertex count, vertices and opacity, in draw
// order, and what the frame printed.
struct DrawnFrame {
    std::vector<std::vector<float>> vertices;
    std::vector<float> opacities;
    std::string output;
};

// The output without the error blocks' running numbers, which both models share.
std::string withoutErrorNumbers(std::string output) {
    for (std::size_t at = output.find("ERROR["); at != std::string::npos;
         at = output.find("ERROR[", at + 1)) {
        std::size_t close = output.find(']', at);
        if (close != std::string::npos) output.erase(at + 6, close - at - 6);
    }
    return output;
}

DrawnFrame runFrame(RecordingModel& model, const FrameValues& values, bool recomputeEverything) {
    model.setParamFloat("P0", values.p0);
    model.setParamFloat("P1", values.p1);
    // A context that must set up everything blends and maps every object: what
    // every frame did before unchanged objects were skipped.
    if (recomputeEverything) model.getModelContext()->needSetup = true;
    testing::internal::CaptureStdout();
    model.update();
    model.renderer.textureCalls.clear();
    model.draw();
    DrawnFrame frame;
    frame.output = withoutErrorNumbers(testing::internal::GetCapturedStdout());
    for (const RecordingDrawParam::TextureCall& call : model.renderer.textureCalls) {
        frame.vertices.emplace_back(call.vertexArray, call.vertexArray + 2 * call.vertexCount);
        frame.opacities.push_back(call.opacity);
    }
    return frame;
}

std::vector<std::uint8_t> sceneFile() {
    kinemo::SceneModelDesc scene;
    scene.meshCount = 3;
    scene.columns = 5;
    scene.rows = 3;
    scene.paramCount = 2;
    scene.triangleCount = 6;
    return kinemo::sceneModelFile(scene);
}

std::vector<std::uint8_t> chainFile(bool withLostMesh) {
    kinemo::ModelWriter writer;
    kinemo::writeModelFile(writer, chainModel(withLostMesh), 10);
    return writer.bytes();
}

std::vector<std::uint8_t> faceFile() {
    kinemo::ModelWriter writer;
    kinemo::writeFaceModel(writer, 10);
    return writer.bytes();
}

class FrameSkipTest : public kinemo::test::LibraryTest {
protected:
    void TearDown() override {
        Kinemo::flag_vertexDoubleBufferEnabled = false;
        kinemo::test::LibraryTest::TearDown();
    }
};

// Over frames where parameters change, stop, go out of range and change
// again, a model that skips what did not change draws every frame exactly what
// a model that recomputes everything draws, prints the same messages, and
// both draw the bits the frames gave before any skipping existed (hash pinned
// from that code), with vertex double buffering on and off.
TEST_F(FrameSkipTest, SkippedFramesDrawWhatRecomputedFramesDraw) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        // Of every frame's call count, vertices and opacities, from the code
        // that blended and mapped every object each frame.
        std::uint64_t pinnedHash;
    };
    const Case cases[] = {
        {"chain", chainFile(true), 2110262752515209825ull},
        {"chain without lost mesh", chainFile(false), 2110262752515209825ull},
        {"scene", sceneFile(), 6939393497575588241ull},
        {"face", faceFile(), 7839245111267658309ull},
    };
    for (const Case& c : cases) {
        for (bool doubleBuffer : {false, true}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(doubleBuffer);
            Kinemo::flag_vertexDoubleBufferEnabled = doubleBuffer;
            RecordingModel skipping;
            RecordingModel recomputing;
            ASSERT_EQ(kinemo::AKinemoModel::loadModel_exe(&skipping, c.file.data(), (int)c.file.size()), 0);
            ASSERT_EQ(kinemo::AKinemoModel::loadModel_exe(&recomputing, c.file.data(), (int)c.file.size()),
                      0);
            std::uint64_t hash = 14695981039346656037ull;
            for (const FrameValues& values : FRAMES) {
                for (int repeat = 0; repeat < 2; ++repeat) {
                    DrawnFrame skipped = runFrame(skipping, values, false);
                    DrawnFrame recomputed = runFrame(recomputing, values, true);
                    ASSERT_EQ(skipped.vertices.size(), recomputed.vertices.size());
                    const std::uint32_t callCount = static_cast<std::uint32_t>(skipped.vertices.size());
                    mix(hash, &callCount, sizeof callCount);
                    for (size_t i = 0; i < skipped.vertices.size(); ++i) {
                        ASSERT_EQ(0, std::memcmp(skipped.vertices[i].data(), recomputed.vertices[i].data(),
                                                 skipped.vertices[i].size() * sizeof(float)))
                            << "call " << i;
                        mix(hash, skipped.vertices[i].data(), skipped.vertices[i].size() * sizeof(float));
                    }
                    ASSERT_EQ(0, std::memcmp(skipped.opacities.data(), recomputed.opacities.data(),
                                             skipped.opacities.size() * sizeof(float)));
                    mix(hash, skipped.opacities.data(), skipped.opacities.size() * sizeof(float));
                    ASSERT_EQ(skipped.output, recomputed.output);
                }
            }
            EXPECT_EQ(hash, c.pinnedHash);
        }
    }
}

}  // namespace
