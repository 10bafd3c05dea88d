#pragma once

#include "kinemo/base/IBaseData.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class AffineEnt;
class BDAffineContext;
class BReader;
class IBaseContext;
class MemoryParam;
class ModelContext;
class PivotManager;

// The rotation deformer: gives its children a local frame that moves, turns,
// scales and mirrors as a whole. Its key values are AffineEnt frames, one per key
// form. Each frame it blends them for the current parameters, carries the blended
// frame into canvas space through its parent deformer, and maps its children's
// points by mirror, rotation, uniform scale and translation, in that order.
//
// A frame under another deformer is carried as a whole: its origin is mapped
// through the parent, and it turns by the angle through which the parent turns a
// short probe vector attached at the origin. The parent's mapping of every single
// point is not followed.
//
// File layout (class number 68): the deformer base (own and parent identifier), a
// PivotManager, a vector of AffineEnt (one per key form), and from format version
// 10 the opacity keys.
class BDAffine : public IBaseData {
public:
    // Class number of this record in the model file.
    static const int CLASS_NO = 68;
    // What getType answers for a rotation deformer.
    static const int TYPE_AFFINE = 1;
    // Number of probe lengths getDirectionOnDst tries (1, 0.1, ... 1e-9 times dir).
    static const int DIRECTION_ATTEMPTS = 10;

    // No pivots and no key values.
    BDAffine();
    // Deletes the pivot manager, every key value from the last to the first, and
    // their vector.
    virtual ~BDAffine();

    // Reads the deformer base, the pivot manager, the key values and, from format
    // version 10, the opacity keys. A field whose object is of another kind stays
    // null; a key value of another kind arrives as a null entry (the loader's tree
    // check rejects both).
    void readV2(BReader& reader, MemoryParam* memParam) override;

    // Prepares a deformer built in code: an empty PivotManager and an empty key
    // value vector, both with their storage from memParam. What was held before is
    // deleted.
    void initDirect(MemoryParam* memParam);
    // Appends a key value (owned from now on) to the vector made by initDirect or
    // read from the file; without a vector, or for null, nothing happens (and a
    // non-null key value is deleted).
    void addAffine(AffineEnt* affine);

    // A new BDAffineContext in ctx's MemoryParam, with a blended frame and, when the
    // deformer has a parent deformer, a frame for canvas space. Null when memory
    // runs out. The caller owns it.
    IBaseContext* init(ModelContext& ctx) override;

    // Blends the key values into the context's interpolatedAffine when one of the
    // deformer's parameters changed (or the model context needs a full set-up);
    // otherwise last frame's frame, range flag and opacity stay. The five numbers
    // are blended, the mirror flags come from the first corner key value.
    void setupInterpolate(ModelContext& ctx, IBaseContext* context) override;

    // Brings the blended frame into canvas space: without a parent it is already
    // there (totalScale = its scaleX); with one, the origin is mapped through the
    // parent and the rotation turns by the parent's turn of the probe. Also
    // accumulates totalScale and totalOpacity, and sets available from the parent's
    // flags (available and not out of range). A parent identifier that names no
    // deformer is reported and leaves the deformer unavailable.
    void setupTransform(ModelContext& ctx, IBaseContext* context) override;

    // Maps numPts local points into canvas space with the frame of this frame:
    // mirror, rotate by rotationDeg (counter-clockwise for y up), scale by the
    // context's totalScale, move to the origin. Point m is read at src[ptOffset +
    // m * ptStep] and src[... + 1] and written to the same place in dst; src and
    // dst may be one array.
    void transformPoints(ModelContext& ctx, IBaseContext* context, float* src, float* dst, int numPts,
                         int ptOffset, int ptStep) override;

    int getType() override { return TYPE_AFFINE; }

    // The direction into which the deformer target (with its context targetCtx)
    // maps the local vector dir attached at the point origin: tries dir scaled by
    // 1, 0.1, ... 1e-9, each forward and backward, and writes the first mapped
    // difference that is not (0, 0) to out (an (x, y) pair; a backward difference
    // is negated). When every attempt maps onto the origin it prints "failed to
    // transform BDAffine", leaves out as it was and answers false; otherwise true.
    // origin and dir are (x, y) pairs and are not changed.
    bool getDirectionOnDst(ModelContext& ctx, IBaseData* target, IBaseContext* targetCtx, float* origin,
                           float* dir, float* out);

    // The deformer's pivots; owned; null before readV2 or initDirect.
    PivotManager* getPivotManager() { return pivotManager; }
    // One key value per key form; owned with its elements; null before readV2 or
    // initDirect.
    LDVector<AffineEnt*>* getAffines() { return affines; }

private:
    // Steps of setupInterpolate.
    void blendKeyValues(ModelContext& ctx, int interpolationCount, AffineEnt& blended);
    // Steps of setupTransform.
    int findParentIndex(ModelContext& ctx, BDAffineContext& context);
    // Carries the blended frame into canvas space through parent; false when the
    // parent's direction could not be measured (the message is printed).
    bool carryFrameThroughParent(ModelContext& ctx, IBaseData* parent, IBaseContext* parentContext,
                                 BDAffineContext& context);
    // totalScale and totalOpacity along the chain for a frame carried before.
    void takeChainSums(IBaseContext* parentContext, BDAffineContext& context);
    void deleteAffines();

    // The deformer's pivots, which fix the layout of its key forms; owned.
    PivotManager* pivotManager;
    // One key value per key form, indexed by the flat key index; owned together
    // with its elements.
    LDVector<AffineEnt*>* affines;

    BDAffine(const BDAffine&) = delete;
    BDAffine& operator=(const BDAffine&) = delete;
};

}  // namespace kinemo
