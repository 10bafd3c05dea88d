// Cost of a frame (update and draw, to a renderer that draws nothing) of a model
// of 16 small meshes, once with draw orders close together and once after a
// model with draw orders at -500 000 and 500 000 has widened the process-wide
// range for good. The two should cost the same: a frame empties and visits only
// the draw-order slots its meshes fill.
//
//   bench_DrawOrderRangeBench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "kinemo/Kinemo.h"
#include "kinemo/draw/IDrawData.h"
#include "kinemo/graphics/DrawParam.h"
#include "kinemo/model/AKinemoModel.h"
#include "tools/writer/DDTextureWriter.h"
#include "tools/writer/ModelRecordWriter.h"
#include "tools/writer/ModelWriter.h"

namespace {

using kinemo::AKinemoModel;

class NullDrawParam : public kinemo::DrawParam {
public:
    void drawTexture(int, int, int, unsigned short*, float*, float*, float, int) override {}
};

class FrameModel : public AKinemoModel {
public:
    kinemo::DrawParam* getDrawParam() override { return &renderer; }
    NullDrawParam renderer;
};

const int FORMAT_VERSION = 10;

std::vector<std::uint8_t> meshesFile(const std::vector<int>& drawOrders) {
    kinemo::ModelImplDesc model;
    model.canvasWidth = 100;
    model.canvasHeight = 100;
    kinemo::PartsDataDesc part;
    part.name = "PARTS_MESHES";
    for (int i = 0; i < (int)drawOrders.size(); ++i) {
        kinemo::DDTextureDesc mesh;
        mesh.name = "D_MESH_" + std::to_string(i);
        mesh.drawOrders = {drawOrders[i]};
        mesh.opacities = {1.0f};
        mesh.indices = {0, 1, 2, 1, 3, 2};
        mesh.keyForms = {{0, 0, 1, 0, 0, 1, 1, 1}};
        mesh.uvs = {0, 0, 1, 0, 0, 1, 1, 1};
        part.drawables.push_back(kinemo::ddTexture(mesh, FORMAT_VERSION));
    }
    model.parts.push_back(part);
    kinemo::ModelWriter writer;
    kinemo::writeModelFile(writer, model, FORMAT_VERSION);
    return writer.bytes();
}

void runFrames(benchmark::State& state, bool wideRange) {
    kinemo::IDrawData::totalMinOrder = 0;
    kinemo::IDrawData::totalMaxOrder = 1000;
    std::vector<int> orders;
    for (int i = 0; i < 16; ++i) orders.push_back(400 + i * 10);
    if (wideRange) {
        orders.front() = -500000;
        orders.back() = 500000;
    }
    const std::vector<std::uint8_t> file = meshesFile(orders);
    FrameModel* model = AKinemoModel::newLoadedModel<FrameModel>(file.data(), (int)file.size());
    if (model == nullptr) {
        state.SkipWithError("the model did not load");
        return;
    }
    for (auto _ : state) {
        model->update();
        model->draw();
    }
    state.counters["rangeSlots"] =
        (double)(kinemo::IDrawData::totalMaxOrder - kinemo::IDrawData::totalMinOrder + 1);
    delete model;
}

// Goal: the same cost as the narrow range below.
void BM_FrameWithDrawOrdersAtBothEnds(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_FrameWithDrawOrdersAtBothEnds);

void BM_FrameWithDrawOrdersCloseTogether(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_FrameWithDrawOrdersCloseTogether);

}  // namespace

int main(int argc, char** argv) {
    return kinemo::bench::runWithLibrary(argc, argv);
}
