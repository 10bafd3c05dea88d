// Cost of loading key-frame motions and of finding their parameters, as the
// number of tracks grows: both must stay linear.
//
//   bench_MotionLoadBench [--benchmark_filter=...]
//
//  - LoadMotionWithTrackFades/N: parses a motion file of N parameter tracks of
//    30 values each, every track with its own "FADEIN:" line (written after all
//    tracks, so each looks its track up among all of them). Items per second
//    are tracks per second.
//  - ContextParamIndex/N: ModelContext::getParamIndex for each of N parameters
//    of a model that has N (identifiers interned beforehand). Items per second
//    are look-ups per second.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/motion/KinemoMotion.h"

namespace {

std::string trackName(int i) {
    return "PARAM_TRACK_" + std::to_string(i);
}

std::string motionFileWithTrackFades(int trackCount) {
    std::string text = "$fps=30\n$fadein=500\n";
    for (int i = 0; i < trackCount; ++i) {
        text += trackName(i) + "=";
        for (int k = 0; k < 30; ++k) text += std::to_string(k % 10) + ",";
        text += "\n";
    }
    for (int i = 0; i < trackCount; ++i) text += "FADEIN:" + trackName(i) + "=200\n";
    return text;
}

void LoadMotionWithTrackFades(benchmark::State& state) {
    kinemo::Kinemo::init();
    const int trackCount = static_cast<int>(state.range(0));
    const std::string text = motionFileWithTrackFades(trackCount);
    for (auto _ : state) {
        kinemo::KinemoMotion* motion =
            kinemo::KinemoMotion::loadMotion(text.data(), static_cast<int>(text.size()));
        benchmark::DoNotOptimize(motion);
        delete motion;
    }
    state.SetItemsProcessed(state.iterations() * trackCount);
    state.SetComplexityN(trackCount);
    kinemo::Kinemo::dispose();
}
BENCHMARK(LoadMotionWithTrackFades)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

void ContextParamIndex(benchmark::State& state) {
    kinemo::Kinemo::init();
    const int paramCount = static_cast<int>(state.range(0));
    std::vector<kinemo::ParamID*> ids;
    for (int i = 0; i < paramCount; ++i) ids.push_back(kinemo::ParamID::getID(trackName(i).c_str()));
    {
        kinemo::AKinemoModel model;
        kinemo::ModelContext* context = model.getModelContext();
        for (kinemo::ParamID* id : ids) context->getParamIndex(id);
        for (auto _ : state) {
            for (kinemo::ParamID* id : ids) benchmark::DoNotOptimize(context->getParamIndex(id));
        }
    }
    state.SetItemsProcessed(state.iterations() * paramCount);
    state.SetComplexityN(paramCount);
    kinemo::Kinemo::dispose();
}
BENCHMARK(ContextParamIndex)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

}  // namespace

BENCHMARK_MAIN();
