#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/model/AKinemoModel.h"
#include "memory/CountingAllocator.h"
#include "tools/writer/FaceModelWriter.h"
#include "tools/writer/ModelWriter.h"
#include "tools/writer/SceneModelWriter.h"

// Every C++ heap allocation of this test program, counted so that a test can
// tell that a stretch of library calls made none. Out of line, so that the
// compiler does not pair the malloc and free inside them with their callers.
namespace {
long long heapAllocations = 0;
}  // namespace

__attribute__((noinline)) void* operator new(std::size_t size) {
    ++heapAllocations;
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
__attribute__((noinline)) void* operator new[](std::size_t size) {
    return operator new(size);
}
__attribute__((noinline)) void operator delete(void* block) noexcept {
    std::free(block);
}
__attribute__((noinline)) void operator delete[](void* block) noexcept {
    std::free(block);
}
__attribute__((noinline)) void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
__attribute__((noinline)) void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

using kinemo::AKinemoModel;
using kinemo::Kinemo;

class HeadlessModel : public AKinemoModel {};

// The library runs on a counting page allocator, so every page any holder
// requests or gives back is seen.
class ModelFrameAllocationTest : public testing::Test {
protected:
    void SetUp() override { Kinemo::init(&allocator); }
    void TearDown() override {
        Kinemo::dispose();
        Kinemo::flag_vertexDoubleBufferEnabled = false;
    }

    kinemo::test::CountingAllocator allocator;
};

std::vector<std::uint8_t> faceFile() {
    kinemo::ModelWriter writer;
    kinemo::writeFaceModel(writer, 10);
    return writer.bytes();
}

// Once a few frames have run, neither changed frames (one or two parameters
// moving) nor unchanged ones call the page allocator or the C++ heap, with and
// without vertex double buffering, for rotation and warp deformers alike.
TEST_F(ModelFrameAllocationTest, WarmFramesAllocateNothing) {
    kinemo::SceneModelDesc scene;
    scene.meshCount = 6;
    scene.columns = 8;
    scene.rows = 4;
    scene.paramCount = 2;
    scene.triangleCount = 12;
    struct Model {
        const char* name;
        std::vector<std::uint8_t> file;
        std::vector<const char*> params;
    };
    const Model models[] = {{"rotation scene", kinemo::sceneModelFile(scene), {"P0", "P1"}},
                            {"warp face", faceFile(), {"PARAM_ANGLE_X"}}};
    for (const Model& modelCase : models) {
        for (bool doubleBuffer : {false, true}) {
            SCOPED_TRACE(modelCase.name);
            SCOPED_TRACE(doubleBuffer);
            Kinemo::flag_vertexDoubleBufferEnabled = doubleBuffer;
            HeadlessModel* model = AKinemoModel::newLoadedModel<HeadlessModel>(modelCase.file.data(),
                                                                               (int)modelCase.file.size());
            ASSERT_NE(model, nullptr);
            // Frames: both moving, one moving, still, still, both moving, ...
            auto frame = [&](int frameNo) {
                int phase = frameNo % 5;
                float value = (frameNo % 2 == 0) ? 0.25f : 0.75f;
                if (phase <= 1) model->setParamFloat(modelCase.params[0], value);
                if (phase == 0 && modelCase.params.size() > 1)
                    model->setParamFloat(modelCase.params[1], value);
                model->update();
                model->draw();
            };
            for (int frameNo = 0; frameNo < 5; ++frameNo) frame(frameNo);

            const std::size_t requestsBefore = allocator.requests.size();
            const std::size_t releasesBefore = allocator.releases.size();
            const long long heapBefore = heapAllocations;
            for (int frameNo = 5; frameNo < 25; ++frameNo) frame(frameNo);
            const long long heapAfter = heapAllocations;

            EXPECT_EQ(allocator.requests.size(), requestsBefore);
            EXPECT_EQ(allocator.releases.size(), releasesBefore);
            EXPECT_EQ(heapAfter, heapBefore);
            delete model;
        }
    }
}

}  // namespace
