// Cost of a whole model's per-frame path: AKinemoModel::setParamFloat by name
// and AKinemoModel::update (ModelContext::update: change flags, draw-order
// buckets, every deformer and every mesh), on models written with the model
// writer and loaded from memory, without a renderer.
//
//   bench_ModelUpdateBench [--benchmark_filter=...]
//
// Two models:
//  - the face: one warp deformer keyed on one parameter carrying one mesh of
//    169 vertices;
//  - a scene of N meshes (121 vertices each, 16 key forms on four parameters
//    with pivots 0 and 1) under a warp deformer under a rotation deformer, both
//    keyed on the same four parameters.
// Items per second are mesh vertices handled per second.
//
// Before timing, every benchmark runs a batch of its frames once more and
// states in counters what that batch allocated: blocks of the temporary holder
// still in use afterwards (tmpBlocksGained), pages requested from the host's
// allocator (pageRequests) and C++ heap allocations (heapNews). All three
// are 0 when the per-frame path allocates nothing once warmed up.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "kinemo/Kinemo.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/memory/LDAllocator.h"
#include "kinemo/memory/MemoryHolderTmp.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "tools/writer/DDTextureWriter.h"
#include "tools/writer/DeformerRecordWriter.h"
#include "tools/writer/FaceModelWriter.h"
#include "tools/writer/ModelRecordWriter.h"
#include "tools/writer/ModelWriter.h"

// ---- Allocation counting ---------------------------------------------------------

namespace {
// C++ heap allocations made by the whole program so far.
long long heapNewCount = 0;
}  // namespace

// Out of line, so the compiler does not pair the malloc and free inside them with
// the operators' callers.
__attribute__((noinline)) void* operator new(std::size_t size) {
    ++heapNewCount;
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
__attribute__((noinline)) void operator delete(void* block) noexcept {
    std::free(block);
}
__attribute__((noinline)) void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

using kinemo::AKinemoModel;
using kinemo::LDAllocator;
using kinemo::UtMemory;

// The host's page source: the C heap, counting every page request.
class CountingPageAllocator : public LDAllocator {
public:
    void* allocMemory(unsigned int size, Type) override {
        ++requestCount;
        return std::malloc(size);
    }
    void freeMemory(void* ptr, Type) override { std::free(ptr); }

    long long requestCount = 0;
};

CountingPageAllocator pageAllocator;

// A model without a renderer: update works, draw draws nothing.
class HeadlessModel : public AKinemoModel {};

// ---- The scene ---------------------------------------------------------------------

const int FORMAT_VERSION = 10;
const int SCENE_PARAM_COUNT = 4;
const char* const SCENE_PARAMS[SCENE_PARAM_COUNT] = {"P0", "P1", "P2", "P3"};
const int SCENE_KEY_FORMS = 1 << SCENE_PARAM_COUNT;  // pivots 0 and 1 on each parameter
const int WARP_CELLS = 5;
const int MESH_QUADS = 10;  // 11 x 11 vertices

// Pivots 0 and 1 of every scene parameter; P0 varies fastest among the key forms.
std::vector<kinemo::PivotsDesc> scenePivots() {
    std::vector<kinemo::PivotsDesc> pivots;
    for (const char* name : SCENE_PARAMS) pivots.push_back({name, {0.0f, 1.0f}});
    return pivots;
}

// 1 when key form k takes the upper pivot of parameter p.
float upper(int k, int p) {
    return (float)((k >> p) & 1);
}

kinemo::BDAffineDesc sceneRotation() {
    kinemo::BDAffineDesc rotation;
    rotation.name = "D_ROT";
    rotation.pivots = scenePivots();
    for (int k = 0; k < SCENE_KEY_FORMS; ++k) {
        kinemo::AffineEntDesc key;
        key.originX = 512.0f + 20.0f * upper(k, 0);
        key.originY = 512.0f - 10.0f * upper(k, 1);
        key.rotationDeg = 8.0f * upper(k, 2) - 5.0f * upper(k, 3);
        key.scaleX = 1.0f + 0.1f * upper(k, 1);
        rotation.affines.push_back(key);
    }
    return rotation;
}

kinemo::BDBoxGridDesc sceneWarp() {
    kinemo::BDBoxGridDesc warp;
    warp.name = "D_WARP";
    warp.parent = "D_ROT";
    warp.col = WARP_CELLS;
    warp.row = WARP_CELLS;
    warp.pivots = scenePivots();
    for (int k = 0; k < SCENE_KEY_FORMS; ++k) {
        std::vector<float> grid = kinemo::rectGrid(WARP_CELLS, WARP_CELLS, -300.0f, -300.0f, 600.0f, 600.0f);
        for (size_t i = 0; i < grid.size(); i += 2) {
            grid[i] += 12.0f * upper(k, 0) * (float)((i / 2) % 3);
            grid[i + 1] += 9.0f * upper(k, 1) * (float)((i / 2) % 2);
        }
        warp.grids.push_back(grid);
    }
    return warp;
}

// Mesh number i of count, on its tile of the warp's unit square.
kinemo::DDTextureDesc sceneMesh(int i, int count) {
    int tilesPerSide = 1;
    while (tilesPerSide * tilesPerSide < count) ++tilesPerSide;
    const float tile = 1.0f / (float)tilesPerSide;
    const float left = tile * (float)(i % tilesPerSide);
    const float top = tile * (float)(i / tilesPerSide);
    const int side = MESH_QUADS + 1;

    kinemo::DDTextureDesc mesh;
    mesh.name = "D_MESH_" + std::to_string(i);
    mesh.parent = "D_WARP";
    mesh.pivots = scenePivots();
    mesh.drawOrders.assign(SCENE_KEY_FORMS, 400 + i % 100);
    mesh.opacities.assign(SCENE_KEY_FORMS, 1.0f);
    for (int k = 0; k < SCENE_KEY_FORMS; ++k) {
        std::vector<float> vertices;
        for (int v = 0; v < side * side; ++v) {
            float u = (float)(v % side) / (float)MESH_QUADS;
            float w = (float)(v / side) / (float)MESH_QUADS;
            vertices.push_back(left + tile * u + 0.01f * upper(k, 2));
            vertices.push_back(top + tile * w + 0.01f * upper(k, 3));
            if (k == 0) mesh.uvs.insert(mesh.uvs.end(), {u, w});
        }
        mesh.keyForms.push_back(vertices);
    }
    for (int row = 0; row < MESH_QUADS; ++row) {
        for (int column = 0; column < MESH_QUADS; ++column) {
            int topLeft = column + row * side;
            mesh.indices.insert(mesh.indices.end(), {topLeft, topLeft + 1, topLeft + side});
            mesh.indices.insert(mesh.indices.end(), {topLeft + 1, topLeft + side + 1, topLeft + side});
        }
    }
    return mesh;
}

std::vector<std::uint8_t> sceneFile(int meshCount) {
    kinemo::ModelImplDesc model;
    model.canvasWidth = 1024;
    model.canvasHeight = 1024;
    for (const char* name : SCENE_PARAMS) model.params.push_back({name, 0.0f, 1.0f, 0.0f});
    kinemo::PartsDataDesc part;
    part.name = "PARTS_SCENE";
    part.deformers = {kinemo::bdAffine(sceneRotation(), FORMAT_VERSION),
                      kinemo::bdBoxGrid(sceneWarp(), FORMAT_VERSION)};
    for (int i = 0; i < meshCount; ++i)
        part.drawables.push_back(kinemo::ddTexture(sceneMesh(i, meshCount), FORMAT_VERSION));
    model.parts.push_back(part);
    kinemo::ModelWriter writer;
    kinemo::writeModelFile(writer, model, FORMAT_VERSION);
    return writer.bytes();
}

std::vector<std::uint8_t> faceFile() {
    kinemo::ModelWriter writer;
    kinemo::writeFaceModel(writer, FORMAT_VERSION);
    return writer.bytes();
}

// ---- Running frames ----------------------------------------------------------------

// A loaded model (owned) and the number of mesh vertices it updates per frame.
struct LoadedModel {
    explicit LoadedModel(const std::vector<std::uint8_t>& file)
        : model(AKinemoModel::newLoadedModel<HeadlessModel>(file.data(), (int)file.size())) {
        if (model == nullptr) return;
        for (int i = 0; i < model->getModelContext()->getDrawDataCount(); ++i) {
            int pointCount = 0;
            if (model->getTransformedPoints(i, &pointCount) != nullptr) vertexCount += pointCount;
        }
    }
    ~LoadedModel() { delete model; }

    HeadlessModel* model;
    long long vertexCount = 0;
};

// Runs frame(frameNo) for frames frames and states in counters what the batch
// left allocated; the model has run a few frames before (warmed up).
template <class Frame>
void countAllocations(benchmark::State& state, Frame frame) {
    const int WARM_UP_FRAMES = 4;
    const int CHECKED_FRAMES = 256;
    for (int f = 0; f < WARM_UP_FRAMES; ++f) frame(f);
    const int blocksBefore = UtMemory::tmpMemoryHolderImpl->getBlocksInUse();
    const long long pagesBefore = pageAllocator.requestCount;
    const long long newsBefore = heapNewCount;
    for (int f = WARM_UP_FRAMES; f < WARM_UP_FRAMES + CHECKED_FRAMES; ++f) frame(f);
    const long long newsAfter = heapNewCount;
    state.counters["tmpBlocksGained"] = UtMemory::tmpMemoryHolderImpl->getBlocksInUse() - blocksBefore;
    state.counters["pageRequests"] = (double)(pageAllocator.requestCount - pagesBefore);
    state.counters["heapNews"] = (double)(newsAfter - newsBefore);
}

// Times frame(frameNo) as one frame of model and reports vertices per second.
template <class Frame>
void runFrames(benchmark::State& state, LoadedModel& loaded, Frame frame) {
    if (loaded.model == nullptr) {
        state.SkipWithError("the model did not load");
        return;
    }
    countAllocations(state, frame);
    int frameNo = 0;
    for (auto _ : state) {
        frame(frameNo++);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * loaded.vertexCount);
}

// Every frame the first moving scene parameters move (between their pivots, so each
// lies between two pivots); the others stay on pivot 0.
void sceneFrames(benchmark::State& state, int movingCount) {
    LoadedModel loaded(sceneFile((int)state.range(0)));
    runFrames(state, loaded, [&](int frameNo) {
        const float value = (frameNo % 2 == 0) ? 0.25f : 0.75f;
        for (int p = 0; p < movingCount; ++p) loaded.model->setParamFloat(SCENE_PARAMS[p], value);
        loaded.model->update();
    });
}

// Goal: a frame in which no parameter changed skips all blending and, once the
// frames have settled, all mapping and the draw-order pass; what is left is the
// change flags and each mesh's choice of output array. Argument: meshes in the scene.
void BM_SceneUpdateUnchanged(benchmark::State& state) {
    sceneFrames(state, 0);
}
BENCHMARK(BM_SceneUpdateUnchanged)->Arg(4)->Arg(16)->Arg(64);

// Goal: the common frames (one to four parameters between pivots) blend without
// allocating, and cost grows with the vertex count, not per frame.
// Arguments: meshes in the scene, parameters moving (n = 1, 2, 4).
void BM_SceneUpdateParamsMoving(benchmark::State& state) {
    sceneFrames(state, (int)state.range(1));
}
BENCHMARK(BM_SceneUpdateParamsMoving)->ArgsProduct({{4, 16, 64}, {1, 2, 4}});

void faceFrames(benchmark::State& state, bool moving) {
    LoadedModel loaded(faceFile());
    runFrames(state, loaded, [&](int frameNo) {
        if (moving) loaded.model->setParamFloat("PARAM_ANGLE_X", (frameNo % 2 == 0) ? -12.0f : 17.0f);
        loaded.model->update();
    });
}

// Goal: an unchanged face skips the warp and the mesh entirely.
void BM_FaceUpdateUnchanged(benchmark::State& state) {
    faceFrames(state, false);
}
BENCHMARK(BM_FaceUpdateUnchanged);

// Goal: one parameter turning the face each frame costs one warp blend and one
// pass over the mesh's vertices, allocating nothing.
void BM_FaceUpdateOneParamMoving(benchmark::State& state) {
    faceFrames(state, true);
}
BENCHMARK(BM_FaceUpdateOneParamMoving);

// The share of setting a parameter by name in a frame: the name's look-up among
// the interned identifiers and the model's parameters, and the clamped store.
void BM_SetParamFloatByName(benchmark::State& state) {
    LoadedModel loaded(sceneFile(1));
    runFrames(state, loaded,
              [&](int frameNo) { loaded.model->setParamFloat("P3", (frameNo % 2 == 0) ? 0.25f : 0.75f); });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetParamFloatByName);

// The same store with the name looked up straight from the characters
// (ParamID::getID(const char*)) instead of through a copy of the name, for
// comparison.
void BM_SetParamFloatByIdLookUp(benchmark::State& state) {
    LoadedModel loaded(sceneFile(1));
    kinemo::ModelContext* ctx = loaded.model->getModelContext();
    runFrames(state, loaded, [&](int frameNo) {
        ctx->setParamFloat(ctx->getParamIndex(kinemo::ParamID::getID("P3")),
                           (frameNo % 2 == 0) ? 0.25f : 0.75f);
    });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetParamFloatByIdLookUp);

}  // namespace

int main(int argc, char** argv) {
    return kinemo::bench::runWithLibrary(argc, argv, &pageAllocator);
}
