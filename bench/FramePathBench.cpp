// Cost of one frame (AKinemoModel::update) of a scene of 20 meshes of 512
// vertices, each under its own rotation deformer, with no parameter, one or
// two parameters moving; and the plain loop the changed frames are held
// against: SSE2 code that blends the same key forms with the same weights and
// applies the same rotation, scale and translation into destination arrays of
// the same size.
//
//   bench_FramePathBench [--benchmark_filter=...]
//
// Argument of the scene benchmarks: parameters the scene depends on and that
// move (0: one parameter, nothing moves). Items per second are mesh vertices.

#include <benchmark/benchmark.h>
#include <emmintrin.h>

#include <cmath>
#include <vector>

#include "bench/BenchMain.h"
#include "kinemo/Kinemo.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "tools/writer/SceneModelWriter.h"

namespace {

using kinemo::AKinemoModel;

class HeadlessModel : public AKinemoModel {};

const int MESH_COUNT = 20;
const int COLUMNS = 32;
const int ROWS = 16;
const int VERTICES = COLUMNS * ROWS;
const char* const PARAMS[] = {"P0", "P1"};

struct Scene {
    explicit Scene(int paramCount) {
        kinemo::SceneModelDesc desc;
        desc.meshCount = MESH_COUNT;
        desc.columns = COLUMNS;
        desc.rows = ROWS;
        desc.paramCount = paramCount;
        std::vector<std::uint8_t> file = kinemo::sceneModelFile(desc);
        model = AKinemoModel::newLoadedModel<HeadlessModel>(file.data(), (int)file.size());
    }
    ~Scene() { delete model; }
    HeadlessModel* model;
};

// moving = 0: a scene on one parameter that stays where it is; otherwise a
// scene on moving parameters that all move every frame.
void BM_SceneFrame(benchmark::State& state) {
    const int moving = (int)state.range(0);
    Scene scene(moving == 0 ? 1 : moving);
    if (scene.model == nullptr) {
        state.SkipWithError("the model did not load");
        return;
    }
    scene.model->setParamFloat("P0", 0.3f);
    scene.model->update();
    int frameNo = 0;
    for (auto _ : state) {
        const float value = (frameNo++ % 2 == 0) ? 0.25f : 0.75f;
        for (int p = 0; p < moving; ++p) scene.model->setParamFloat(PARAMS[p], value);
        scene.model->update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * MESH_COUNT * VERTICES);
}
BENCHMARK(BM_SceneFrame)->ArgName("moving")->Arg(0)->Arg(1)->Arg(2);

// The limit: per mesh, blend 2^keyParams key forms of (x, y) floats with
// per-parameter weights (a + (b - a) * t, parameter 0 first) and map the result
// through a rotation-scale matrix and a translation, two points per SSE2 register.
void BM_PlainLoopLimit(benchmark::State& state) {
    const int keyParams = (int)state.range(0);
    const int keyForms = 1 << keyParams;
    const int floats = 2 * VERTICES;
    std::vector<std::vector<float>> keys(MESH_COUNT * keyForms, std::vector<float>(floats));
    for (size_t k = 0; k < keys.size(); ++k)
        for (int i = 0; i < floats; ++i) keys[k][i] = (float)((i * 7 + k * 13) % 101) * 0.5f;
    std::vector<std::vector<float>> blended(MESH_COUNT, std::vector<float>(floats));
    std::vector<std::vector<float>> mapped(MESH_COUNT, std::vector<float>(floats));
    int frameNo = 0;
    for (auto _ : state) {
        const float t = (frameNo++ % 2 == 0) ? 0.25f : 0.75f;
        const float angle = 0.5f + t;
        const __m128 tv = _mm_set1_ps(t);
        const __m128 row0 = _mm_setr_ps(std::cos(angle), std::sin(angle), std::cos(angle), std::sin(angle));
        const __m128 row1 = _mm_setr_ps(-std::sin(angle), std::cos(angle), -std::sin(angle), std::cos(angle));
        const __m128 origin = _mm_setr_ps(100.0f, 200.0f, 100.0f, 200.0f);
        for (int m = 0; m < MESH_COUNT; ++m) {
            float* out = blended[m].data();
            float* dst = mapped[m].data();
            const float* k0 = keys[m * keyForms].data();
            const float* k1 = keys[m * keyForms + 1].data();
            for (int i = 0; i < floats; i += 4) {
                __m128 a = _mm_loadu_ps(k0 + i);
                __m128 b = _mm_loadu_ps(k1 + i);
                __m128 v = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), tv));
                if (keyForms == 4) {
                    __m128 c = _mm_loadu_ps(keys[m * keyForms + 2].data() + i);
                    __m128 d = _mm_loadu_ps(keys[m * keyForms + 3].data() + i);
                    __m128 upper = _mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(d, c), tv));
                    v = _mm_add_ps(v, _mm_mul_ps(_mm_sub_ps(upper, v), tv));
                }
                _mm_storeu_ps(out + i, v);
                // (x0 y0 x1 y1) -> (x0 x0 x1 x1) and (y0 y0 y1 y1)
                __m128 xs = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 0, 0));
                __m128 ys = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 1, 1));
                __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(row0, xs), _mm_mul_ps(row1, ys)), origin);
                _mm_storeu_ps(dst + i, r);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * MESH_COUNT * VERTICES);
}
BENCHMARK(BM_PlainLoopLimit)->ArgName("moving")->Arg(1)->Arg(2);

}  // namespace

int main(int argc, char** argv) {
    return kinemo::bench::runWithLibrary(argc, argv);
}
