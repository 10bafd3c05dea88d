#pragma once

#include "kinemo/base/IBaseData.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class BDBoxGridContext;
class BReader;
class IBaseContext;
class MemoryParam;
class ModelContext;
class PivotManager;

// The warp deformer: bends space with a lattice of col x row cells whose
// (col + 1) x (row + 1) points are key-framed like mesh vertices. Children give
// their points in the deformer's normalised local space, where the unit square
// [0, 1] x [0, 1] covers the whole grid. Each frame the deformer blends its grid,
// maps the grid through its own parent into canvas space and then maps children's
// points through it: on two triangles per cell inside the square, and outside it
// by a blend between the grid border and a parallelogram fitted to the grid, which
// takes over completely two units beyond the square. The mapping is continuous
// everywhere.
//
// Grid layout (key forms, blended and transformed grid alike): point G(c, r), for
// column c = 0 ... col and row r = 0 ... row, is point k = c + r * (col + 1): x at
// float 2k, y at float 2k + 1. Row 0 is local y = 0, column 0 local x = 0.
//
// File layout (class number 65): the deformer base (own and parent identifier),
// row (int; the row count comes first), col (int), a PivotManager, a vector of
// float arrays (one grid per key form), and from format version 10 the opacity
// keys.
class BDBoxGrid : public IBaseData {
public:
    // Class number of this record in the model file.
    static const int CLASS_NO = 65;
    // What getType answers for a warp deformer.
    static const int TYPE_BOX_GRID = 2;

    // No cells (col = row = 0), no pivots, no grids.
    BDBoxGrid();
    // Deletes the pivot manager, frees every grid from the last to the first and
    // deletes their vector.
    virtual ~BDBoxGrid();

    // Number of grid points, (col + 1) * (row + 1), of a grid with col x row
    // cells; -1 when col or row is below 1 or the number of floats,
    // 2 * (col + 1) * (row + 1), does not fit in an int.
    static int gridPointCount(int col, int row);

    // Reads the deformer base, row, col, the pivot manager, the grids and, from
    // format version 10, the opacity keys. A grid that is not a float array of
    // 2 * (col + 1) * (row + 1) values arrives as a null entry, and every grid does
    // when the counts are not valid; a field whose object is of another kind stays
    // null. The loader's tree check rejects all of these.
    void readV2(BReader& reader, MemoryParam* memParam) override;

    // Prepares a deformer built in code: an empty PivotManager and an empty grid
    // vector, both with their storage from memParam, and col x row cells. What was
    // held before is deleted.
    void initDirect(MemoryParam* memParam, int col, int row);
    void initDirect(MemoryParam* memParam) { initDirect(memParam, col, row); }
    // Appends a grid of 2 * (col + 1) * (row + 1) floats (owned from now on; freed
    // with UtMemory::free_exe) to the vector made by initDirect or read from the
    // file; without a vector, or for null, nothing is stored (and a non-null grid
    // is freed).
    void addPivotPoints(float* grid);

    // A new BDBoxGridContext in ctx's MemoryParam with the blended grid and, when
    // the deformer has a parent deformer, the grid for canvas space, both zeroed.
    // Null when the cell counts are not valid or memory runs out. The caller owns it.
    IBaseContext* init(ModelContext& ctx) override;

    // Blends the grids into the context's interpolatedPoints when one of the
    // deformer's parameters changed (or the model context needs a full set-up);
    // otherwise last frame's grid, range flag and opacity stay.
    void setupInterpolate(ModelContext& ctx, IBaseContext* context) override;

    // Without a parent the blended grid is already in canvas space. With one, the
    // grid is mapped through the parent into transformedPoints, and totalScale and
    // totalOpacity follow the parent's. A parent that is missing, unavailable or out
    // of range leaves the deformer unavailable and keeps last frame's transformed
    // grid and opacities; a parent identifier that names no deformer is reported.
    void setupTransform(ModelContext& ctx, IBaseContext* context) override;

    // Maps numPts points of the local space into canvas space through this frame's
    // grid (transformedPoints with a parent, interpolatedPoints without), with
    // transformPoints_sdk2.
    void transformPoints(ModelContext& ctx, IBaseContext* context, float* src, float* dst, int numPts,
                         int ptOffset, int ptStep) override;

    int getType() override { return TYPE_BOX_GRID; }

    // Maps the points at float indices i = ptOffset, ptOffset + ptStep, ... below
    // numPts * ptStep (x at src[i], y at src[i + 1]) through grid, a grid of
    // col x row cells in the layout above, to dst[i], dst[i + 1]; src and dst may be
    // one array. Inside the unit square: linearly on the two triangles of each cell
    // (split along the diagonal from G(c + 1, r) to G(c, r + 1)). A point with
    // 0 < x < 1 and 0 < y < 1 whose scaled coordinate rounds up to col or row lies in
    // the last cell. Far outside (not strictly inside -2 ... 3 on both axes, NaN
    // included): the parallelogram fitted to the grid's four corners. Between: a
    // blend of the grid border and the parallelogram. Writes nothing when col or
    // row is below 1. Allocates nothing.
    static void transformPoints_sdk2(float* src, float* dst, int numPts, int ptOffset, int ptStep,
                                     float* grid, int col, int row);

    // Number of cells along local x (a grid row holds col + 1 points).
    int getCol() const { return col; }
    // Number of cells along local y.
    int getRow() const { return row; }
    // The deformer's pivots; owned; null before readV2 or initDirect.
    PivotManager* getPivotManager() { return pivotManager; }
    // One grid per key form (2 * (col + 1) * (row + 1) floats each); owned together
    // with the grids; null before readV2 or initDirect.
    LDVector<float*>* getPivotPoints() { return pivotPoints; }

private:
    int findParentIndex(ModelContext& ctx, BDBoxGridContext& context);
    void deletePivotPoints();

    // Number of cells along local x.
    int col;
    // Number of cells along local y.
    int row;
    // The deformer's pivots, which fix the layout of its key forms; owned.
    PivotManager* pivotManager;
    // One grid per key form, indexed by the flat key index; owned together with
    // the grids (UtMemory).
    LDVector<float*>* pivotPoints;

    BDBoxGrid(const BDBoxGrid&) = delete;
    BDBoxGrid& operator=(const BDBoxGrid&) = delete;
};

}  // namespace kinemo
