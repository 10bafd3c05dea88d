/*
 * Starts a warp deformer's runtime state without grids and frees them at the end;
 * transformedPoints is still null then if the parent is the canvas.
 */
#include "kinemo/base/BDBoxGridContext.h"

#include "kinemo/base/BDBoxGrid.h"
#include "kinemo/memory/UtMemory.h"

namespace kinemo {

BDBoxGridContext::BDBoxGridContext(BDBoxGrid* grid)
    : IBaseContext(grid),
      tmpBaseDataIndex(INDEX_NOT_LOOKED_UP),
      interpolatedPoints(nullptr),
      transformedPoints(nullptr) {}

BDBoxGridContext::~BDBoxGridContext() {
    UtMemory::free_exe(transformedPoints);
    UtMemory::free_exe(interpolatedPoints);
}

}  // namespace kinemo
