#pragma once

#include "kinemo/id/BaseDataID.h"
#include "kinemo/io/ISerializableV2.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class BReader;
class BaseDataID;
class DrawDataID;
class DrawParam;
class IDrawContext;
class MemoryParam;
class ModelContext;
class PivotManager;

// Base of the drawables (the textured mesh): the drawable's identifier, its parent
// deformer, its key values for draw order and opacity, and the hooks that
// ModelContext calls every frame.
//
// It also keeps the process-wide draw-order range totalMinOrder ... totalMaxOrder
// that ModelContext::update sorts into: it starts at 500 ... 500, every drawable
// read widens it to cover its draw-order keys, and it never narrows (not even in
// Kinemo::dispose), so the bucket table of every model covers the draw orders of
// every drawable read so far.
//
// File layout of the base: own identifier, parent identifier, pivot manager (three
// tagged objects), one untagged int (kept, not consulted), the draw-order keys as
// an untagged int array and the opacity keys as an untagged float array, in every
// format version. The subclass's fields follow.
class IDrawData : public ISerializableV2 {
public:
    // Lowest and highest draw-order value of any drawable read in this process.
    static int totalMinOrder;
    static int totalMaxOrder;

    // All pointer fields null, reservedValue 0.
    IDrawData();
    // Deletes pivotManager, pivotDrawOrder and pivotOpacity; identifiers are
    // interned and stay.
    virtual ~IDrawData();

    // Reads the base fields (see the class comment) and widens the draw-order range
    // by the draw-order keys. Subclasses call it first. A field that receives an
    // object of the wrong kind stays null.
    void readV2(BReader& reader, MemoryParam* memParam) override;

    // Creates the drawable's context for one model context, in ctx's MemoryParam.
    // The caller owns the result.
    virtual IDrawContext* init(ModelContext& ctx) = 0;
    // Blends the draw order and, while the parameters are inside their pivots, the
    // opacity into context. Needs pivotManager, pivotDrawOrder and pivotOpacity
    // with one key per key form (the loader verifies this for files). Subclasses
    // call it in the frames they decide to blend and then blend their own keys.
    virtual void setupInterpolate(ModelContext& ctx, IDrawContext* context);
    // What setupInterpolate does, answering the number of between-pivot
    // parameters of the search it ran (UtInterpolate::locateCorners), so that a
    // subclass blends its own keys from the same corner tables.
    int interpolateDrawOrderAndOpacity(ModelContext& ctx, IDrawContext* context);
    // Hook for mapping the blended values through the parent; empty here.
    virtual void setupTransform(ModelContext& ctx, IDrawContext* context);
    // The update of a frame in which nothing changed, after at least two such
    // frames in a row that printed nothing: whatever setupInterpolate and
    // setupTransform would still change. Here both of them.
    virtual void repeatSettledFrame(ModelContext& ctx, IDrawContext* context);
    // Paints the drawable with the renderer.
    virtual void draw(DrawParam& drawParam, ModelContext& ctx, IDrawContext* context) = 0;
    // 0 here; 2 for the textured mesh.
    virtual int getType();
    // Hook for a lost graphics device; empty here.
    virtual void deviceLost(IDrawContext* context);
    // Hook for a depth value handed out by ModelContext::updateZBuffer_TestImpl;
    // empty here.
    virtual void setZ_TestImpl(ModelContext& ctx, IDrawContext* context, float z);

    // True when the drawable has a real parent deformer; false when its vertices
    // are already in canvas space (parent identifier null or "DST_BASE").
    bool needTransform() const {
        return targetBaseDataID != nullptr && targetBaseDataID != BaseDataID::getDstBaseId();
    }

    // Widens totalMinOrder ... totalMaxOrder to cover every value of drawOrders.
    static void widenTotalOrder(const LDVector<int>& drawOrders);

    PivotManager* getPivotManager() { return pivotManager; }
    DrawDataID* getDrawDataID() { return drawDataID; }
    BaseDataID* getTargetBaseDataID() { return targetBaseDataID; }
    LDVector<int>* getPivotDrawOrder() { return pivotDrawOrder; }
    LDVector<float>* getPivotOpacity() { return pivotOpacity; }

    // For drawables built in code. Identifiers are interned (not owned); a null
    // target means the canvas.
    void setDrawDataID(DrawDataID* id) { drawDataID = id; }
    void setTargetBaseDataID(BaseDataID* id) { targetBaseDataID = id; }
    // The setters below take ownership and delete what was held before, unless it
    // is the same object. setPivotDrawOrder also widens the draw-order range.
    void setPivotManager(PivotManager* manager);
    void setPivotDrawOrder(LDVector<int>* drawOrders);
    void setPivotOpacity(LDVector<float>* opacities);

protected:
    // The drawable's pivots; owned; null until read.
    PivotManager* pivotManager;
    // An int from the file, kept and not consulted.
    int reservedValue;
    // The drawable's own identifier; interned, not owned.
    DrawDataID* drawDataID;
    // Identifier of the parent deformer; interned, not owned. Null or "DST_BASE"
    // means the vertices are already in canvas space.
    BaseDataID* targetBaseDataID;
    // One draw-order value per key form; owned.
    LDVector<int>* pivotDrawOrder;
    // One opacity per key form; owned.
    LDVector<float>* pivotOpacity;

private:
    IDrawData(const IDrawData&) = delete;
    IDrawData& operator=(const IDrawData&) = delete;
};

}  // namespace kinemo
