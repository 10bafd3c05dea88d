/*
 * Loads and owns the key values common to drawables and blends them each frame. Loading passes the
 * pivots and keys through the setters, which delete what was held before and, for draw orders,
 * widen the process-wide range. Blending first locates the corners around the current parameters,
 * then uses that one search result for both draw order and opacity, and returns it so a subclass
 * can blend its own keys without searching again.
 */
#include "kinemo/draw/IDrawData.h"

#include "kinemo/draw/IDrawContext.h"
#include "kinemo/id/BaseDataID.h"
#include "kinemo/id/DrawDataID.h"
#include "kinemo/io/BReader.h"
#include "kinemo/param/PivotManager.h"
#include "kinemo/param/UtInterpolate.h"

namespace kinemo {

int IDrawData::totalMinOrder = 500;
int IDrawData::totalMaxOrder = 500;

IDrawData::IDrawData()
    : pivotManager(nullptr),
      reservedValue(0),
      drawDataID(nullptr),
      targetBaseDataID(nullptr),
      pivotDrawOrder(nullptr),
      pivotOpacity(nullptr) {}

IDrawData::~IDrawData() {
    delete pivotManager;
    delete pivotDrawOrder;
    delete pivotOpacity;
}

void IDrawData::readV2(BReader& reader, MemoryParam* memParam) {
    // The reads must keep the file's field order, since each one takes up where the one before
    // stopped.
    drawDataID = reader.readDrawDataID();
    targetBaseDataID = reader.readBaseDataID();
    setPivotManager(reader.readRecord<PivotManager>(memParam, PivotManager::CLASS_NO));
    reservedValue = reader.readInt();
    setPivotDrawOrder(reader.readArrayIntAsVector(memParam));
    setPivotOpacity(reader.readArrayFloatAsVector(memParam));
}

void IDrawData::setupInterpolate(ModelContext& ctx, IDrawContext* context) {
    interpolateDrawOrderAndOpacity(ctx, context);
}

int IDrawData::interpolateDrawOrderAndOpacity(ModelContext& ctx, IDrawContext* context) {
    // Cleared before the search, so that a flag raised in an earlier frame cannot carry over.
    context->outOfRange = false;
    const int n = UtInterpolate::locateCorners(ctx, *pivotManager, &context->outOfRange);
    context->interpolatedDrawOrder = UtInterpolate::blendInt(ctx, n, *pivotDrawOrder);
    // Out of range, the drawable is not drawn: its opacity may keep last frame's value.
    if (context->outOfRange) return n;
    context->interpolatedOpacity = UtInterpolate::blendFloat(ctx, n, *pivotOpacity);
    return n;
}

void IDrawData::setupTransform(ModelContext&, IDrawContext*) {}

void IDrawData::repeatSettledFrame(ModelContext& ctx, IDrawContext* context) {
    // Blending comes first because the transform maps the values it has just produced.
    setupInterpolate(ctx, context);
    setupTransform(ctx, context);
}

int IDrawData::getType() {
    return 0;
}

void IDrawData::deviceLost(IDrawContext*) {}

void IDrawData::setZ_TestImpl(ModelContext&, IDrawContext*, float) {}

void IDrawData::widenTotalOrder(const LDVector<int>& drawOrders) {
    for (int i = drawOrders.size() - 1; i >= 0; --i) {
        int drawOrder = drawOrders[i];
        if (drawOrder < totalMinOrder) {
            // The minimum never exceeds the maximum, so a value below the one cannot be above the
            // other. From 500 ... 500, the keys 300 and 700 give 300 ... 700.
            totalMinOrder = drawOrder;
        } else if (drawOrder > totalMaxOrder) {
            totalMaxOrder = drawOrder;
        }
    }
}

void IDrawData::setPivotManager(PivotManager* manager) {
    if (manager == pivotManager) return;
    delete pivotManager;
    pivotManager = manager;
}

void IDrawData::setPivotDrawOrder(LDVector<int>* drawOrders) {
    // Without this test, passing in the vector already held would delete it and then keep a
    // dangling pointer.
    if (drawOrders == pivotDrawOrder) return;
    delete pivotDrawOrder;
    pivotDrawOrder = drawOrders;
    if (pivotDrawOrder != nullptr) widenTotalOrder(*pivotDrawOrder);
}

void IDrawData::setPivotOpacity(LDVector<float>* opacities) {
    if (opacities == pivotOpacity) return;
    delete pivotOpacity;
    pivotOpacity = opacities;
}

}  // namespace kinemo
