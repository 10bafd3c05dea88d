// Cost of mapping points through the two deformers, the per-vertex work of every
// frame: BDAffine::transformPoints (one rotation-scale-mirror-translation per
// point) and BDBoxGrid::transformPoints (a cell look-up and a triangle blend per
// point inside the grid, the fitted frame and a border-zone quad outside it).
//
//   bench_DeformerTransformBench [--benchmark_filter=...]
//
// Argument: number of points mapped per call.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/base/AffineEnt.h"
#include "kinemo/base/BDAffine.h"
#include "kinemo/base/BDAffineContext.h"
#include "kinemo/base/BDBoxGrid.h"
#include "kinemo/base/BDBoxGridContext.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelContext.h"

namespace {

using kinemo::AffineEnt;
using kinemo::BDAffine;
using kinemo::BDBoxGrid;
using kinemo::IBaseContext;
using kinemo::ModelContext;
using kinemo::UtMemory;

// Cells of the benchmarked warp grid along each axis.
const int GRID_CELLS = 8;

// Where the benchmarked points lie in the deformer's local space.
enum class Zone { INSIDE, BORDER, FAR };

// count points spread evenly (with a fixed pseudo-random jitter) over the zone.
std::vector<float> pointsIn(Zone zone, int count) {
    std::vector<float> points(2 * (size_t)count);
    unsigned int seed = 12345u;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (float)((seed >> 8) & 0xFFFF) / 65536.0f;
    };
    for (int i = 0; i < count; ++i) {
        float u = next();
        float v = next();
        switch (zone) {
            case Zone::INSIDE:
                break;
            case Zone::BORDER:  // the band between the square and the frame lines
                u = -1.9f + 4.8f * u;
                v = (i % 2 == 0) ? -1.5f * v : 1.0f + 1.5f * v;
                break;
            case Zone::FAR:
                u = 3.0f + 10.0f * u;
                v = -12.0f + 10.0f * v;
                break;
        }
        points[2 * i] = u;
        points[2 * i + 1] = v;
    }
    return points;
}

// A started library, a model context without a model, and the two deformers
// built in code with their parent the canvas and their frame set up once.
struct Deformers {
    Deformers() {
        kinemo::Kinemo::init();
        ctx = new (UtMemory::tmpMemoryParam) ModelContext(nullptr);

        affine = new (UtMemory::tmpMemoryParam) BDAffine();
        affine->initDirect(nullptr);
        AffineEnt* key = new (UtMemory::tmpMemoryParam) AffineEnt();
        key->originX = 320.0f;
        key->originY = 240.0f;
        key->scaleX = 1.5f;
        key->rotationDeg = 17.0f;
        affine->addAffine(key);
        affineContext = affine->init(*ctx);
        affine->setupInterpolate(*ctx, affineContext);
        affine->setupTransform(*ctx, affineContext);

        grid = new (UtMemory::tmpMemoryParam) BDBoxGrid();
        grid->initDirect(nullptr, GRID_CELLS, GRID_CELLS);
        int pointCount = (GRID_CELLS + 1) * (GRID_CELLS + 1);
        float* points = static_cast<float*>(UtMemory::malloc_exe(nullptr, pointCount * 2 * sizeof(float)));
        for (int r = 0; r <= GRID_CELLS; ++r) {
            for (int c = 0; c <= GRID_CELLS; ++c) {
                int k = c + r * (GRID_CELLS + 1);
                points[2 * k] = 40.0f * c + 6.0f * std::sin(0.7f * r);
                points[2 * k + 1] = 40.0f * r + 5.0f * std::cos(0.9f * c);
            }
        }
        grid->addPivotPoints(points);
        gridContext = grid->init(*ctx);
        grid->setupInterpolate(*ctx, gridContext);
        grid->setupTransform(*ctx, gridContext);
    }

    ~Deformers() {
        delete gridContext;
        delete grid;
        delete affineContext;
        delete affine;
        delete ctx;
        kinemo::Kinemo::dispose();
    }

    ModelContext* ctx;
    BDAffine* affine;
    IBaseContext* affineContext;
    BDBoxGrid* grid;
    IBaseContext* gridContext;
};

Deformers& deformers() {
    static Deformers shared;
    return shared;
}

void BM_AffineTransformPoints(benchmark::State& state) {
    Deformers& d = deformers();
    int count = (int)state.range(0);
    std::vector<float> src = pointsIn(Zone::INSIDE, count);
    std::vector<float> dst(src.size());
    for (auto _ : state) {
        d.affine->transformPoints(*d.ctx, d.affineContext, src.data(), dst.data(), count, 0, 2);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AffineTransformPoints)->RangeMultiplier(8)->Range(8, 4096);

void boxGridTransform(benchmark::State& state, Zone zone) {
    Deformers& d = deformers();
    int count = (int)state.range(0);
    std::vector<float> src = pointsIn(zone, count);
    std::vector<float> dst(src.size());
    for (auto _ : state) {
        d.grid->transformPoints(*d.ctx, d.gridContext, src.data(), dst.data(), count, 0, 2);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_BoxGridTransformPointsInside(benchmark::State& state) {
    boxGridTransform(state, Zone::INSIDE);
}
void BM_BoxGridTransformPointsBorder(benchmark::State& state) {
    boxGridTransform(state, Zone::BORDER);
}
void BM_BoxGridTransformPointsFar(benchmark::State& state) {
    boxGridTransform(state, Zone::FAR);
}
BENCHMARK(BM_BoxGridTransformPointsInside)->RangeMultiplier(8)->Range(8, 4096);
BENCHMARK(BM_BoxGridTransformPointsBorder)->RangeMultiplier(8)->Range(8, 4096);
BENCHMARK(BM_BoxGridTransformPointsFar)->RangeMultiplier(8)->Range(8, 4096);

}  // namespace

BENCHMARK_MAIN();
