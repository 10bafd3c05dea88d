#pragma once

#include "kinemo/base/IBaseContext.h"
#include "kinemo/model/CachedIndex.h"

namespace kinemo {

class AffineEnt;
class BDAffine;

// Per-model runtime state of one rotation deformer: the frame blended for the
// current parameters and, for a deformer with a parent, that frame carried into
// canvas space. Created by BDAffine::init in the model context's MemoryParam.
class BDAffineContext : public IBaseContext {
public:
    // Binds the context to its deformer (not owned); both frames null until
    // BDAffine::init gives them.
    explicit BDAffineContext(BDAffine* affine);
    // Deletes both frames.
    virtual ~BDAffineContext();

    // Index of the parent in the model context's deformer lists, looked up once:
    // INDEX_NOT_LOOKED_UP before the first setupTransform with a parent, -1 when no
    // deformer has the parent's identifier.
    int tmpBaseDataIndex;
    // The blended key value of this frame, in the parent's space; owned.
    AffineEnt* interpolatedAffine;
    // The blended frame carried into canvas space; owned. Null for a deformer whose
    // parent is the canvas (its blended frame is already in canvas space).
    AffineEnt* transformedAffine;
    // transformedAffine holds the frame carried with the inputs recorded in
    // mappedKeyValueVersion and mappedParentVersion, and the parent's direction
    // could be measured then. Starts false.
    bool frameCarried;

private:
    BDAffineContext(const BDAffineContext&) = delete;
    BDAffineContext& operator=(const BDAffineContext&) = delete;
};

}  // namespace kinemo
