#pragma once

#include "kinemo/id/BaseDataID.h"
#include "kinemo/io/ISerializableV2.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class BReader;
class BaseDataID;
class IBaseContext;
class MemoryParam;
class ModelContext;
class PivotManager;

// Base of the deformers (the rotation and the warp deformer). A deformer maps
// points given in its own local space into the space of its parent deformer, and
// through the chain of parents into canvas space.
//
// The record is shared model data read from the file and never written while a
// frame runs; each ModelContext creates the deformer's runtime state with init()
// and then drives it, parents before children, with setupInterpolate and
// setupTransform once a frame.
//
// File layout of the base: the own identifier and the parent identifier (both
// tagged objects), then the subclass's fields, then, from format version 10, the
// opacity keys as an untagged float array (readV2_opacity).
class IBaseData : public ISerializableV2 {
public:
    // All three fields null.
    IBaseData();
    // Deletes pivotOpacity; identifiers are interned and stay.
    virtual ~IBaseData();

    // Reads the own identifier and the parent identifier. Subclasses call it first
    // and then read their own fields. A field that receives anything but an
    // identifier of its kind stays null.
    void readV2(BReader& reader, MemoryParam* memParam) override;

    // Creates the deformer's context for one model context, in ctx's MemoryParam.
    // The caller owns the result.
    virtual IBaseContext* init(ModelContext& ctx) = 0;
    // Blends the key values for the current parameters into context.
    virtual void setupInterpolate(ModelContext& ctx, IBaseContext* context) = 0;
    // Brings the blended values into canvas space through the parent deformer.
    virtual void setupTransform(ModelContext& ctx, IBaseContext* context) = 0;
    // Maps numPts points of this deformer's local space into canvas space, using
    // the state setupTransform left in context. Point m is read from
    // src[ptOffset + m * ptStep] (x) and the float after it (y) and written to the
    // same place in dst; src and dst may be the same array. The walk stops before
    // index numPts * ptStep, so with ptOffset at or above ptStep the last points
    // are left alone: fewer than numPts are mapped. The library's own callers
    // pass ptOffset 0.
    virtual void transformPoints(ModelContext& ctx, IBaseContext* context, float* src, float* dst, int numPts,
                                 int ptOffset, int ptStep) = 0;
    // 1 for the rotation deformer, 2 for the warp deformer.
    virtual int getType() = 0;

    // Reads pivotOpacity when the reader's format version is 10 or higher; older
    // files carry no opacity and leave it null. Subclasses call it as the last
    // step of their readV2.
    void readV2_opacity(BReader& reader, MemoryParam* memParam);

    // Writes context->interpolatedOpacity: 1 without opacity keys, otherwise the
    // keys blended for the current parameters through pivotManager (which must be
    // the deformer's own). Sets *outOfRange when a parameter lies outside its
    // pivots, never clears it.
    void interpolateOpacity(ModelContext& ctx, PivotManager* pivotManager, IBaseContext* context,
                            bool* outOfRange);
    // The same from the corner tables a UtInterpolate::locateCorners on the
    // deformer's own pivotManager just filled, with its answer n.
    void blendOpacity(ModelContext& ctx, int n, IBaseContext* context);

    // True when the deformer has a real parent deformer; false when the parent is
    // the canvas (parent identifier null or "DST_BASE").
    bool needTransform() const {
        return targetBaseDataID != nullptr && targetBaseDataID != BaseDataID::getDstBaseId();
    }

    BaseDataID* getBaseDataID() { return baseDataID; }
    BaseDataID* getTargetBaseDataID() { return targetBaseDataID; }
    LDVector<float>* getPivotOpacity() { return pivotOpacity; }

    // For deformers built in code. Identifiers are interned (not owned); a null
    // target means the canvas.
    void setBaseDataID(BaseDataID* id) { baseDataID = id; }
    void setTargetBaseDataID(BaseDataID* id) { targetBaseDataID = id; }
    // Takes ownership of opacities (one per key form, may be null: opacity 1) and
    // deletes the list held before, unless it is the same list.
    void setPivotOpacity(LDVector<float>* opacities);

protected:
    // The deformer's own identifier; interned, not owned; null until read.
    BaseDataID* baseDataID;
    // Identifier of the parent deformer; interned, not owned. Null or "DST_BASE"
    // means the parent is the canvas.
    BaseDataID* targetBaseDataID;
    // One opacity per key form (flat key index of the pivot tables); owned. Null
    // in files older than format version 10.
    LDVector<float>* pivotOpacity;

private:
    IBaseData(const IBaseData&) = delete;
    IBaseData& operator=(const IBaseData&) = delete;
};

}  // namespace kinemo
