#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kinemo/base/IBaseContext.h"
#include "kinemo/base/IBaseData.h"
#include "kinemo/id/BaseDataID.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/param/PivotManager.h"
#include "kinemo/type/LDString.h"

namespace kinemo {
namespace test {

// Runtime state of a TestDeformer: the parent index it looked up (-2 before).
// liveCount counts the contexts that exist in the process.
class TestDeformerContext : public IBaseContext {
public:
    explicit TestDeformerContext(IBaseData* deformer) : IBaseContext(deformer), parentIndex(-2) {
        ++liveCount;
    }
    ~TestDeformerContext() override { --liveCount; }
    int parentIndex;
    inline static int liveCount = 0;
};

// A deformer built in code for tests of the model context and the deformer base.
// It shifts points by (offsetX, offsetY) and then hands them to its parent, blends
// only its opacity keys, and follows the common frame protocol of the deformers:
// interpolate in frames whose parameters changed, transform every frame through
// the parent, which must already be finished. Each setup call is written to log
// (when set, not owned) as "<name>.interpolate" or "<name>.transform".
// Parameters: name is the deformer's identifier, parent the parent's (null for
// the canvas; "DST_BASE" also names the canvas).
class TestDeformer : public IBaseData {
public:
    TestDeformer(const char* name, const char* parent, std::vector<std::string>* log = nullptr)
        : pivots(nullptr), offsetX(0.0f), offsetY(0.0f), name(name), log(log) {
        setBaseDataID(BaseDataID::getID(LDString(name)));
        if (parent != nullptr) setTargetBaseDataID(BaseDataID::getID(LDString(parent)));
    }
    ~TestDeformer() override { delete pivots; }

    // Gives the deformer pivots (owned) and opacity keys, one per key form.
    void setOpacityKeys(PivotManager* manager, LDVector<float>* opacities) {
        delete pivots;
        pivots = manager;
        setPivotOpacity(opacities);
    }

    IBaseContext* init(ModelContext& ctx) override {
        return new (ctx.getMemoryParam()) TestDeformerContext(this);
    }

    void setupInterpolate(ModelContext& ctx, IBaseContext* context) override {
        record(".interpolate");
        if (onInterpolate) onInterpolate(ctx);
        if (pivots != nullptr && !pivots->checkParamUpdated(ctx)) return;
        context->outOfRange = false;
        interpolateOpacity(ctx, pivots, context, &context->outOfRange);
    }

    void setupTransform(ModelContext& ctx, IBaseContext* context) override {
        record(".transform");
        context->available = true;
        if (!needTransform()) {
            context->totalOpacity = context->interpolatedOpacity;
            return;
        }
        TestDeformerContext* own = static_cast<TestDeformerContext*>(context);
        if (own->parentIndex == -2) own->parentIndex = ctx.getBaseDataIndex(getTargetBaseDataID());
        if (own->parentIndex < 0) {
            context->available = false;
            return;
        }
        IBaseContext* parentContext = ctx.getBaseContext(own->parentIndex);
        context->totalOpacity = parentContext->totalOpacity * context->interpolatedOpacity;
    }

    void transformPoints(ModelContext& ctx, IBaseContext* context, float* src, float* dst, int numPts,
                         int ptOffset, int ptStep) override {
        for (int m = 0; m < numPts; ++m) {
            int at = ptOffset + m * ptStep;
            dst[at] = src[at] + offsetX;
            dst[at + 1] = src[at + 1] + offsetY;
        }
        TestDeformerContext* own = static_cast<TestDeformerContext*>(context);
        if (needTransform() && own->parentIndex >= 0) {
            ctx.getBaseData(own->parentIndex)
                ->transformPoints(ctx, ctx.getBaseContext(own->parentIndex), dst, dst, numPts, ptOffset,
                                  ptStep);
        }
    }

    int getType() override { return 1; }

    PivotManager* pivots;  // owned; null: opacity 1 in every frame
    float offsetX;         // canvas units
    float offsetY;
    std::string name;
    std::vector<std::string>* log;  // not owned; may be null
    // Called at the start of every setupInterpolate, to look at the context mid-update.
    std::function<void(ModelContext&)> onInterpolate;

private:
    void record(const char* step) {
        if (log != nullptr) log->push_back(name + step);
    }
};

}  // namespace test
}  // namespace kinemo
