// libFuzzer target for model loading: whatever the bytes, loading must answer a
// result code without reading or writing outside any buffer; a model that loads
// must survive frames with any parameter values, and its renderer must receive
// only indices below the vertex count and only finite points, texture
// coordinates and opacities; a rejected file must leave the
// process-wide draw-order range as it found it; and once the model is gone,
// nothing may be left over in the temporary memory.
//
// Its mutator decodes most inputs into a tree of objects and changes their
// structure (see ObjectTree.h), so that inputs grow into large models with
// duplicated parts, deformers and meshes, odd counts and non-finite floats; the
// rest, and inputs that do not decode, get libFuzzer's byte mutations.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "ObjectTree.h"
#include "kinemo/Kinemo.h"
#include "kinemo/draw/IDrawData.h"
#include "kinemo/graphics/DrawParam.h"
#include "kinemo/id/ID.h"
#include "kinemo/memory/MHPageHeaderTmp.h"
#include "kinemo/memory/MemoryHolderTmp.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"

using namespace kinemo;

namespace {

// A renderer that reads every vertex and texture coordinate a mesh hands it, so
// that the sanitizer sees a short array, and stops at an index past the vertices.
class CheckingDrawParam : public DrawParam {
public:
    void drawTexture(int, int indexCount, int vertexCount, unsigned short* indexArray, float* vertexArray,
                     float* uvArray, float opacity, int) override {
        for (int k = 0; k < indexCount; ++k) {
            const int vertex = indexArray[k];
            if (vertex >= vertexCount) {
                std::fprintf(stderr, "index %d is %d, vertex count %d\n", k, vertex, vertexCount);
                std::abort();
            }
            checksum += vertexArray[2 * vertex] + vertexArray[2 * vertex + 1];
            checksum += uvArray[2 * vertex] + uvArray[2 * vertex + 1];
        }
        // A mesh with points, texture coordinates or opacity that are not finite is not drawn.
        for (int v = 0; v < 2 * vertexCount; ++v) {
            if (!std::isfinite(vertexArray[v]) || !std::isfinite(uvArray[v])) {
                std::fprintf(stderr, "float %d of the points or texture coordinates is not finite\n", v);
                std::abort();
            }
        }
        if (!std::isfinite(opacity)) {
            std::fprintf(stderr, "opacity %g is not finite\n", opacity);
            std::abort();
        }
        checksum += opacity;
    }

    float checksum = 0.0f;
};

class FuzzModel : public AKinemoModel {
public:
    DrawParam* getDrawParam() override { return &renderer; }
    CheckingDrawParam renderer;
};

int tmpBlocksInUse() {
    return UtMemory::tmpMemoryHolderImpl->getBlocksInUse();
}

// Frames with every parameter at a value taken from the data: on, between and
// outside the pivots of whatever depends on it.
void runFrames(FuzzModel& model, const std::uint8_t* data, std::size_t size) {
    ModelContext* ctx = model.getModelContext();
    const float values[] = {0.0f, 0.5f, -1.0f, 1.0f, 30.0f, -30.0f, 1e6f, 0.25f};
    for (int frame = 0; frame < 3; ++frame) {
        for (int i = 0; i < ctx->getParamCount(); ++i) {
            const std::uint8_t pick = (size > 0) ? data[(i + frame) % size] : 0;
            ctx->setParamFloat(static_cast<unsigned int>(i), values[(pick + frame) % 8]);
        }
        model.update();
        model.draw();
    }
    // A frame in which nothing changed.
    model.update();
    model.draw();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool prepared = [] {
        // The library's lines cost time and say nothing about a finding; set
        // KINEMO_FUZZ_PRINT to see them.
        if (std::getenv("KINEMO_FUZZ_PRINT") == nullptr) Kinemo::setLogHandler(nullptr, nullptr);
        return true;
    }();
    (void)prepared;
    if (size > (1u << 20)) return 0;

    // Every input starts the library and stops it again: the static memory and
    // the identifier names go back only when it stops, so the process does not
    // grow from input to input and libFuzzer's leak scan, which runs whenever an
    // input leaves more blocks than it found, stays rare.
    Kinemo::init();
    const int blocksBefore = tmpBlocksInUse();
    const int minOrderBefore = IDrawData::totalMinOrder;
    const int maxOrderBefore = IDrawData::totalMaxOrder;
    {
        FuzzModel* model = new FuzzModel();
        const int result = AKinemoModel::loadModel_exe(model, data, static_cast<int>(size));
        if (result == 0) {
            runFrames(*model, data, size);
        } else if (IDrawData::totalMinOrder != minOrderBefore || IDrawData::totalMaxOrder != maxOrderBefore) {
            std::fprintf(stderr, "rejected file (%d) changed the draw-order range\n", result);
            std::abort();
        }
        delete model;
    }
    // A loaded model widens the range for good; start the next input from the
    // range this one found, so every input is judged alike.
    IDrawData::totalMinOrder = minOrderBefore;
    IDrawData::totalMaxOrder = maxOrderBefore;
    ID::releaseStoredIDs_notForClientCall();
    if (tmpBlocksInUse() != blocksBefore) {
        std::fprintf(stderr, "temporary blocks left over: %d before, %d after\n", blocksBefore,
                     tmpBlocksInUse());
        std::abort();
    }
    Kinemo::dispose();
    return 0;
}

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    std::mt19937 random(seed);
    if (random() % 4 != 0) {
        fuzz::ObjectTree tree;
        if (fuzz::decode(data, size, tree) && fuzz::mutate(tree, random)) {
            const std::string mutated = fuzz::encode(tree);
            if (mutated.size() <= maxSize) {
                std::memcpy(data, mutated.data(), mutated.size());
                return mutated.size();
            }
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}
