#pragma once

#include "kinemo/base/IBaseContext.h"
#include "kinemo/model/CachedIndex.h"

namespace kinemo {

class BDBoxGrid;

// Per-model runtime state of one warp deformer: the grid blended for the current
// parameters and, for a deformer with a parent, the grid carried into canvas
// space. Created by BDBoxGrid::init in the model context's MemoryParam; both grids
// hold 2 * (col + 1) * (row + 1) floats in the deformer's grid layout.
//
// totalScale is never set from the grid itself: it stays 1 without a parent and
// copies the parent's with one, so that rotation deformers below keep the scale of
// the rotation deformers above.
class BDBoxGridContext : public IBaseContext {
public:
    // Binds the context to its deformer (not owned); no grids until
    // BDBoxGrid::init allocates them.
    explicit BDBoxGridContext(BDBoxGrid* grid);
    // Frees both grids.
    virtual ~BDBoxGridContext();

    // Index of the parent in the model context's deformer lists, looked up once:
    // INDEX_NOT_LOOKED_UP before the first setupTransform with a parent, -1 when no
    // deformer has the parent's identifier.
    int tmpBaseDataIndex;
    // The blended grid, in the parent's space; owned (UtMemory).
    float* interpolatedPoints;
    // The grid carried into canvas space; owned (UtMemory). Null for a deformer
    // whose parent is the canvas. Keeps its last values in frames in which the
    // parent cannot be used; all zeros before the first mapping.
    float* transformedPoints;

private:
    BDBoxGridContext(const BDBoxGridContext&) = delete;
    BDBoxGridContext& operator=(const BDBoxGridContext&) = delete;
};

}  // namespace kinemo
