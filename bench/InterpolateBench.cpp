// Cost of blending a mesh's vertices from its key forms with
// UtInterpolate::interpolatePoints, for n = 0 ... 5 parameters lying between
// two pivots: n = 0 copies the one corner key form, n = 1 ... 4 are the unrolled
// blends of 2^n corners, n = 5 the general weighted sum over 32 corners (which
// also takes two small scratch arrays per call).
//
//   bench_InterpolateBench [--benchmark_filter=...]
//
// Arguments: n, and the number of points blended per call. Items per second are
// points blended per second; the time includes the pivot search and the corner
// table of every call, as a frame pays them.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchMain.h"
#include "kinemo/Kinemo.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/param/ParamPivots.h"
#include "kinemo/param/PivotManager.h"
#include "kinemo/param/UtInterpolate.h"
#include "kinemo/type/LDVector.h"

namespace {

using kinemo::LDVector;
using kinemo::ModelContext;
using kinemo::ParamID;
using kinemo::ParamPivots;
using kinemo::PivotManager;
using kinemo::UtMemory;

// A model context without a model, a pivot manager over max(n, 1) parameters
// "T0", "T1", ... with pivots 0 and 1, the first n of them set between their
// pivots and the others on pivot 0, and one array of points per key form.
class BlendSetup {
public:
    BlendSetup(int betweenCount, int pointCount) : pointCount(pointCount) {
        ctx = new (UtMemory::tmpMemoryParam) ModelContext(nullptr);
        manager = new (UtMemory::tmpMemoryParam) PivotManager();
        manager->initDirect(nullptr);
        const int paramCount = betweenCount > 0 ? betweenCount : 1;
        for (int p = 0; p < paramCount; ++p) {
            const char name[3] = {'T', (char)('0' + p), 0};
            const float pivotValues[2] = {0.0f, 1.0f};
            ParamPivots* pivots = new (UtMemory::tmpMemoryParam) ParamPivots();
            pivots->initDirect(nullptr, ParamID::getID(name), pivotValues, 2);
            manager->addParamPivots(pivots);
            const float fraction = 0.3f + 0.07f * (float)p;
            ctx->setParamFloat(ctx->getParamIndex(ParamID::getID(name)), p < betweenCount ? fraction : 0.0f);
        }

        const int keyFormCount = 1 << paramCount;
        keyFormPoints.resize(keyFormCount);
        keyForms = new (UtMemory::tmpMemoryParam)
            LDVector<float*>(UtMemory::tmpMemoryParam, keyFormCount, keyFormCount, false);
        for (int k = 0; k < keyFormCount; ++k) {
            keyFormPoints[k].resize(2 * (size_t)pointCount);
            for (int i = 0; i < 2 * pointCount; ++i) keyFormPoints[k][i] = 0.01f * (float)i + 3.0f * (float)k;
            (*keyForms)[k] = keyFormPoints[k].data();
        }
        blended.resize(2 * (size_t)pointCount);
    }

    ~BlendSetup() {
        delete keyForms;
        delete manager;
        delete ctx;
    }

    void blend() {
        bool outOfRange = false;
        kinemo::UtInterpolate::interpolatePoints(*ctx, *manager, &outOfRange, pointCount, *keyForms,
                                                 blended.data(), 0, 2);
    }

    const float* result() const { return blended.data(); }

private:
    int pointCount;
    ModelContext* ctx;
    PivotManager* manager;
    std::vector<std::vector<float>> keyFormPoints;
    LDVector<float*>* keyForms;  // points to the arrays of keyFormPoints
    std::vector<float> blended;
};

// Goal: the common frames (n = 1 ... 4) blend in time linear in the points,
// each step of n doubling the corners; n = 0 is a copy.
void BM_InterpolatePoints(benchmark::State& state) {
    const int pointCount = (int)state.range(1);
    BlendSetup setup((int)state.range(0), pointCount);
    for (auto _ : state) {
        setup.blend();
        benchmark::DoNotOptimize(setup.result());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pointCount);
}
BENCHMARK(BM_InterpolatePoints)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {500}});
BENCHMARK(BM_InterpolatePoints)->ArgsProduct({{1, 4}, {32, 4096}});

}  // namespace

int main(int argc, char** argv) {
    return kinemo::bench::runWithLibrary(argc, argv);
}
