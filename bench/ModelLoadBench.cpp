// Cost of loading models whose size grows: the object stream, the tree check,
// interning every name and building the model context, for models written with
// the model writer and loaded from memory.
//
//   bench_ModelLoadBench [--benchmark_filter=...]
//
// Two series, each at 1 000, 10 000 and 100 000:
//  - a chain of N rotation deformers stored children first (deformer i names
//    deformer i + 1 as its parent, the last one the canvas), so ordering them
//    parents first takes one round per deformer for a loader that repeats passes;
//    also loaded and updated once, the frame in which every deformer looks up its
//    parent;
//  - N parameter definitions with N distinct names.
// Every load starts from an empty identifier registry, so every name is interned
// anew. Items per second are deformers or names per second; the load cost should
// grow as N log N at most, so the rate should stay nearly flat across N.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "kinemo/Kinemo.h"
#include "kinemo/id/ID.h"
#include "kinemo/model/AKinemoModel.h"
#include "tools/writer/DeformerRecordWriter.h"
#include "tools/writer/ModelRecordWriter.h"
#include "tools/writer/ModelWriter.h"

namespace {

using kinemo::AKinemoModel;

class HeadlessModel : public AKinemoModel {};

const int FORMAT_VERSION = 10;

std::vector<std::uint8_t> chainFile(int deformerCount) {
    kinemo::ModelImplDesc model;
    model.canvasWidth = 1024;
    model.canvasHeight = 1024;
    model.params.push_back({"PARAM_BEND", -1.0f, 1.0f, 0.0f});
    kinemo::PartsDataDesc part;
    part.name = "PARTS_CHAIN";
    for (int i = 0; i < deformerCount; ++i) {
        kinemo::BDAffineDesc rotation;
        rotation.name = "D_LINK_" + std::to_string(i);
        rotation.parent = i + 1 < deformerCount ? "D_LINK_" + std::to_string(i + 1) : kinemo::CANVAS_PARENT;
        rotation.pivots = {{"PARAM_BEND", {0.0f}}};
        kinemo::AffineEntDesc key;
        key.originX = 1.0f;
        key.rotationDeg = 0.5f;
        rotation.affines = {key};
        part.deformers.push_back(kinemo::bdAffine(rotation, FORMAT_VERSION));
    }
    model.parts.push_back(part);
    kinemo::ModelWriter writer;
    kinemo::writeModelFile(writer, model, FORMAT_VERSION);
    return writer.bytes();
}

std::vector<std::uint8_t> namesFile(int nameCount) {
    kinemo::ModelImplDesc model;
    model.canvasWidth = 1024;
    model.canvasHeight = 1024;
    for (int i = 0; i < nameCount; ++i)
        model.params.push_back({"PARAM_" + std::to_string(i), 0.0f, 1.0f, 0.0f});
    kinemo::PartsDataDesc part;
    part.name = "PARTS_EMPTY";
    model.parts.push_back(part);
    kinemo::ModelWriter writer;
    kinemo::writeModelFile(writer, model, FORMAT_VERSION);
    return writer.bytes();
}

// Times loading file, and with firstFrame its first update, (and deleting the
// model, untimed) from an empty registry.
void runLoads(benchmark::State& state, const std::vector<std::uint8_t>& file, bool firstFrame = false) {
    for (auto _ : state) {
        HeadlessModel* model = AKinemoModel::newLoadedModel<HeadlessModel>(file.data(), (int)file.size());
        if (firstFrame && model != nullptr) model->update();
        state.PauseTiming();
        if (model == nullptr) {
            state.SkipWithError("the model did not load");
            break;
        }
        delete model;
        kinemo::ID::releaseStoredIDs_notForClientCall();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["fileBytes"] = (double)file.size();
}

// Goal: N log N at most for a chain stored children first.
void BM_LoadChainStoredChildrenFirst(benchmark::State& state) {
    runLoads(state, chainFile((int)state.range(0)));
}
BENCHMARK(BM_LoadChainStoredChildrenFirst)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Goal: the first frame, in which every deformer looks its parent up, adds at
// most N log N.
void BM_LoadChainAndUpdateOnce(benchmark::State& state) {
    runLoads(state, chainFile((int)state.range(0)), true);
}
BENCHMARK(BM_LoadChainAndUpdateOnce)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Goal: interning N distinct names costs N log N at most.
void BM_LoadDistinctParameterNames(benchmark::State& state) {
    runLoads(state, namesFile((int)state.range(0)));
}
BENCHMARK(BM_LoadDistinctParameterNames)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kinemo::bench::runWithLibrary(argc, argv);
}
