#pragma once

#include "kinemo/type/LDVector.h"

namespace kinemo {

class ModelContext;
class PivotManager;

// Blends one property of a deformer or drawable from its key forms for the
// current parameter values. Each operation runs the whole procedure: it lets the
// object's PivotManager locate the parameters among their pivots, has it write
// the corner table and fractions into ctx's scratch tables, and mixes the key
// values at the corners.
//
// Key values are indexed by the flat key index of PivotManager. With n
// parameters between pivots, n = 0 takes the key form of the only corner, n = 1
// to 4 use unrolled blends and n >= 5 a general weighted sum over the 2^n
// corners. The order of the float operations of every case is fixed, so results
// are reproducible bit for bit: do not reorder the arithmetic.
//
// outOfRange is passed on to PivotManager::calcPivotValue: set when a parameter
// lies outside its pivot range (the value is then clamped), never cleared here.
// The key-value lists must hold one entry per key form of pivotManager.
class UtInterpolate {
public:
    // Integer key values (draw order); every intermediate blend is truncated
    // toward zero, and the general sum once at the end.
    static int interpolateInt(ModelContext& ctx, PivotManager& pivotManager, bool* outOfRange,
                              LDVector<int>& values);

    // Float key values (opacity).
    static float interpolateFloat(ModelContext& ctx, PivotManager& pivotManager, bool* outOfRange,
                                  LDVector<float>& values);

    // Point key forms: each element of pivotPoints points to 2 * numPts packed
    // floats (x0, y0, x1, y1, ...) of one key form (not owned). Writes the numPts
    // blended points to dstPoints: x of point m at dstPoints[ptOffset + m * ptStep],
    // y right after it; the floats in between are left alone. dstPoints may be one
    // of the key forms.
    static void interpolatePoints(ModelContext& ctx, PivotManager& pivotManager, bool* outOfRange, int numPts,
                                  LDVector<float*>& pivotPoints, float* dstPoints, int ptOffset, int ptStep);

    // The pivot search of the operations above on its own: locates the
    // parameters and fills ctx's scratch tables; answers n, the number of
    // between-pivot parameters the tables hold. An object that blends several
    // properties searches once and blends each with the operations below, which
    // give the same results as the ones above.
    static int locateCorners(ModelContext& ctx, PivotManager& pivotManager, bool* outOfRange);

    // The blends of interpolateInt, interpolateFloat and interpolatePoints from
    // the tables the last locateCorners on ctx filled, with its answer n.
    static int blendInt(ModelContext& ctx, int n, LDVector<int>& values);
    static float blendFloat(ModelContext& ctx, int n, LDVector<float>& values);
    static void blendPoints(ModelContext& ctx, int n, int numPts, LDVector<float*>& pivotPoints,
                            float* dstPoints, int ptOffset, int ptStep);
};

}  // namespace kinemo
