// Cost of loading a model file from memory (AKinemoModel::loadModel_exe: the
// byte stream, the object stream, the identifier registry, the fixed holders,
// the check of the tree and the model context's init) against a plain memcpy
// of the same bytes, and the cost of deleting the loaded model.
//
//   bench_LoadBench [--benchmark_filter=...]
//
// The models are written with the scene writer when the program starts: meshes
// of 512 vertices (two key forms, texture coordinates, 170 triangles), each
// under its own rotation deformer. Argument: meshes in the file. The series
// 50, 500, 5000 holds 200, 2 000 and 20 000 arrays; 2000 meshes make the large
// file of about 29 MB, and 20000 meshes (80 000 arrays, 290 MB) the step past
// it where neither file stays in the caches. Bytes per second are file bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <vector>

#include "bench/BenchMain.h"
#include "kinemo/Kinemo.h"
#include "kinemo/model/AKinemoModel.h"
#include "tools/writer/SceneModelWriter.h"

namespace {

using kinemo::AKinemoModel;

class HeadlessModel : public AKinemoModel {};

// The file of a scene of meshCount meshes, written once per count.
const std::vector<std::uint8_t>& sceneBytes(int meshCount) {
    static std::map<int, std::vector<std::uint8_t>> files;
    std::vector<std::uint8_t>& file = files[meshCount];
    if (file.empty()) {
        kinemo::SceneModelDesc scene;
        scene.meshCount = meshCount;
        file = kinemo::sceneModelFile(scene);
    }
    return file;
}

void BM_LoadScene(benchmark::State& state) {
    const std::vector<std::uint8_t>& file = sceneBytes((int)state.range(0));
    for (auto _ : state) {
        HeadlessModel* model = AKinemoModel::newLoadedModel<HeadlessModel>(file.data(), (int)file.size());
        state.PauseTiming();
        if (model == nullptr) state.SkipWithError("the model did not load");
        delete model;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * (long long)file.size());
    state.counters["fileBytes"] = (double)file.size();
}
BENCHMARK(BM_LoadScene)->Arg(50)->Arg(500)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Deleting a loaded model: its objects go back to the holders, the holders'
// pages to the allocator.
void BM_DeleteScene(benchmark::State& state) {
    const std::vector<std::uint8_t>& file = sceneBytes((int)state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        HeadlessModel* model = AKinemoModel::newLoadedModel<HeadlessModel>(file.data(), (int)file.size());
        if (model == nullptr) state.SkipWithError("the model did not load");
        state.ResumeTiming();
        delete model;
    }
    state.counters["fileBytes"] = (double)file.size();
}
BENCHMARK(BM_DeleteScene)->Arg(50)->Arg(500)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The floor: copying the file's bytes once into memory already touched.
void BM_MemcpyScene(benchmark::State& state) {
    const std::vector<std::uint8_t>& file = sceneBytes((int)state.range(0));
    std::vector<std::uint8_t> copy(file.size(), 1);
    for (auto _ : state) {
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (long long)file.size());
}
BENCHMARK(BM_MemcpyScene)->Arg(50)->Arg(500)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kinemo::bench::runWithLibrary(argc, argv);
}
