#pragma once

#include <string>
#include <vector>

#include "kinemo/draw/IDrawContext.h"
#include "kinemo/draw/IDrawData.h"
#include "kinemo/id/BaseDataID.h"
#include "kinemo/id/DrawDataID.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/type/LDString.h"

namespace kinemo {
namespace test {

// What a TestDrawable was asked to do, in call order.
struct DrawableEvent {
    std::string name;  // the drawable's name
    std::string what;  // "draw", "z" or "deviceLost"
    float value;       // draw: the part opacity handed in; z: the depth; else 0
};

// A drawable built in code for tests of the model context and the drawable base.
// With keys (setKeys) it blends its draw order and opacity through the base;
// without, it reports the fixed drawOrder every frame, which widens the
// process-wide draw-order range at construction as a drawable read from a file
// would (set drawOrder afterwards for a value outside the range). setupTransform marks the
// context unavailable while `available` is false. Calls of draw, setZ_TestImpl
// and deviceLost are written to events (when set, not owned).
class TestDrawable : public IDrawData {
public:
    TestDrawable(const char* name, int drawOrder, std::vector<DrawableEvent>* events = nullptr)
        : drawOrder(drawOrder), available(true), name(name), events(events) {
        setDrawDataID(DrawDataID::getID(LDString(name)));
        LDVector<int> fixedOrder(UtMemory::tmpMemoryParam, 1, 1, false);
        fixedOrder[0] = drawOrder;
        widenTotalOrder(fixedOrder);
    }

    // Pivots and keys (all owned from now on), one draw order and one opacity per
    // key form; the draw-order keys widen the process-wide range.
    void setKeys(PivotManager* manager, LDVector<int>* drawOrders, LDVector<float>* opacities) {
        setPivotManager(manager);
        setPivotDrawOrder(drawOrders);
        setPivotOpacity(opacities);
    }

    IDrawContext* init(ModelContext& ctx) override { return new (ctx.getMemoryParam()) IDrawContext(this); }

    void setupInterpolate(ModelContext& ctx, IDrawContext* context) override {
        if (getPivotManager() != nullptr) {
            IDrawData::setupInterpolate(ctx, context);
        } else {
            context->interpolatedDrawOrder = drawOrder;
        }
    }

    void setupTransform(ModelContext&, IDrawContext* context) override { context->available = available; }

    void draw(DrawParam&, ModelContext&, IDrawContext* context) override {
        record("draw", context->partsOpacity);
    }

    void setZ_TestImpl(ModelContext&, IDrawContext*, float z) override { record("z", z); }

    void deviceLost(IDrawContext*) override { record("deviceLost", 0.0f); }

    int drawOrder;   // reported every frame when the drawable has no keys
    bool available;  // copied into the context by every setupTransform
    std::string name;
    std::vector<DrawableEvent>* events;  // not owned; may be null

private:
    void record(const char* what, float value) {
        if (events != nullptr) events->push_back(DrawableEvent{name, what, value});
    }
};

}  // namespace test
}  // namespace kinemo
