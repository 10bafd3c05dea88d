/*
 * Starts a rotation deformer's runtime state without frames and frees them with it.
 */
#include "kinemo/base/BDAffineContext.h"

#include "kinemo/base/AffineEnt.h"
#include "kinemo/base/BDAffine.h"

namespace kinemo {

BDAffineContext::BDAffineContext(BDAffine* affine)
    : IBaseContext(affine),
      tmpBaseDataIndex(INDEX_NOT_LOOKED_UP),
      interpolatedAffine(nullptr),
      transformedAffine(nullptr),
      frameCarried(false) {}

BDAffineContext::~BDAffineContext() {
    // Still null when the deformer has no parent; deleting null does nothing.
    delete transformedAffine;
    delete interpolatedAffine;
}

}  // namespace kinemo
