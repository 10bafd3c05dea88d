#include "kinemo/param/UtInterpolate.h"

#include <cmath>
#include <cstring>

#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/param/GeneralSum.h"
#include "kinemo/param/PivotManager.h"
#include "kinemo/util/UtSimd.h"

namespace kinemo {

namespace {

// a + (b - a) * t, the difference taken in integers, the result truncated toward zero.
inline int ilerp(int a, int b, float t) {
    return (int)((float)a + (float)(b - a) * t);
}

// a + (b - a) * t.
inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// (1 - t) * a + t * b.
inline float mix(float a, float b, float t) {
    return (1.0f - t) * a + t * b;
}

// Factor of parameter j in the weight of a corner: t_j when the corner takes the
// parameter's upper pivot (bit j set), else 1 - t_j.
inline float cornerFactor(int corner, int j, const float* t) {
    return ((corner >> j) & 1) ? t[j] : 1.0f - t[j];
}

void fillGeneralWeights(float* weights, int cornerCount, int n, const float* t) {
    for (int corner = 0; corner < cornerCount; ++corner) weights[corner] = generalCornerWeight(corner, n, t);
}

// Sum of weights[k] * values[k] from k = 0 up, starting at 0.
float generalSum(const float* weights, const float* values, int cornerCount) {
    float sum = 0.0f;
    for (int corner = 0; corner < cornerCount; ++corner) sum = sum + weights[corner] * values[corner];
    return sum;
}

// ---- integers --------------------------------------------------------------

int blendInt2(const int* v, const unsigned short* I, const float* t) {
    int lower = ilerp(v[I[0]], v[I[1]], t[0]);
    int upper = ilerp(v[I[2]], v[I[3]], t[0]);
    return ilerp(lower, upper, t[1]);
}

// Blends the four corners from I[first] on over parameters 0 and 1.
int blendIntQuad(const int* v, const unsigned short* I, int first, const float* t) {
    return blendInt2(v, I + first, t);
}

int blendInt3(const int* v, const unsigned short* I, const float* t) {
    return ilerp(blendIntQuad(v, I, 0, t), blendIntQuad(v, I, 4, t), t[2]);
}

int blendInt4(const int* v, const unsigned short* I, const float* t) {
    int lower = ilerp(blendIntQuad(v, I, 0, t), blendIntQuad(v, I, 4, t), t[2]);
    int upper = ilerp(blendIntQuad(v, I, 8, t), blendIntQuad(v, I, 12, t), t[2]);
    return ilerp(lower, upper, t[3]);
}

int blendIntGeneral(const int* v, const unsigned short* I, const float* t, int n) {
    int cornerCount = generalCornerCount(n);
    GeneralSumScratch scratch(cornerCount, sizeof(float));
    if (!scratch.ok()) return v[I[0]];
    float* cornerValues = (float*)scratch.values;
    fillGeneralWeights(scratch.weights, cornerCount, n, t);
    for (int corner = 0; corner < cornerCount; ++corner) cornerValues[corner] = (float)v[I[corner]];
    return (int)generalSum(scratch.weights, cornerValues, cornerCount);
}

// ---- floats ----------------------------------------------------------------

// lerp over parameter 0, then mix over parameter 1, of the four corners from I[first] on.
float blendFloatQuad(const float* v, const unsigned short* I, int first, const float* t) {
    const unsigned short* c = I + first;
    return mix(lerp(v[c[0]], v[c[1]], t[0]), lerp(v[c[2]], v[c[3]], t[0]), t[1]);
}

float blendFloat3(const float* v, const unsigned short* I, const float* t) {
    return mix(blendFloatQuad(v, I, 0, t), blendFloatQuad(v, I, 4, t), t[2]);
}

float blendFloat4(const float* v, const unsigned short* I, const float* t) {
    float lower = mix(blendFloatQuad(v, I, 0, t), blendFloatQuad(v, I, 4, t), t[2]);
    float upper = mix(blendFloatQuad(v, I, 8, t), blendFloatQuad(v, I, 12, t), t[2]);
    return mix(lower, upper, t[3]);
}

float blendFloatGeneral(const float* v, const unsigned short* I, const float* t, int n) {
    int cornerCount = generalCornerCount(n);
    GeneralSumScratch scratch(cornerCount, sizeof(float));
    if (!scratch.ok()) return v[I[0]];
    float* cornerValues = (float*)scratch.values;
    fillGeneralWeights(scratch.weights, cornerCount, n, t);
    for (int corner = 0; corner < cornerCount; ++corner) cornerValues[corner] = v[I[corner]];
    return generalSum(scratch.weights, cornerValues, cornerCount);
}

// ---- points ----------------------------------------------------------------

// Where blended points go: x of point m at base[offset + m * step], y right after.
struct PointDestination {
    float* base;
    int offset;
    int step;

    void store(int point, float x, float y) const {
        float* slot = base + offset + point * step;
        slot[0] = x;
        slot[1] = y;
    }
};

void copyPoints(const float* src, int numPts, const PointDestination& dst) {
    // A mesh without vertices has no arrays to copy between (both may be null).
    if (numPts <= 0) return;
    if (dst.step == 2 && dst.offset == 0) {
        memmove(dst.base, src, (size_t)numPts * 2 * sizeof(float));
        return;
    }
    for (int m = 0; m < numPts; ++m) dst.store(m, src[m * 2], src[m * 2 + 1]);
}

// The fast paths below serve packed destinations (offset 0, step 2): x and y
// get the same formula, so one loop runs over all 2 x numPts floats, element
// by element in the same operation order as the general loops, which lets the
// compiler vectorise it. The destination may be one of the key forms: element i
// reads only element i of every source.
bool isPacked(const PointDestination& dst) {
    return dst.offset == 0 && dst.step == 2;
}

#if KINEMO_AVX2_FORMS
// loop() compiled for AVX2: the packed loop is inlined here and vectorised
// eight floats at a time, each element computed as in the plain form.
template <class Loop>
KINEMO_AVX2_FUNCTION void runPackedWide(const Loop& loop) {
    loop();
}
#endif

// Runs loop(), one of the packed loops, in its AVX2 form where the processor has it.
template <class Loop>
inline void runPacked(const Loop& loop) {
#if KINEMO_AVX2_FORMS
    if (UtSimd::useAvx2()) {
        runPackedWide(loop);
        return;
    }
#endif
    loop();
}

void blendPoints1(float* const* P, int numPts, const float* t, const PointDestination& dst) {
    float w0 = 1.0f - t[0];
    float w1 = t[0];
    if (isPacked(dst)) {
        const float* p0 = P[0];
        const float* p1 = P[1];
        float* out = dst.base;
        runPacked([=] {
            for (int i = 0; i < 2 * numPts; ++i) out[i] = w0 * p0[i] + w1 * p1[i];
        });
        return;
    }
    for (int m = 0; m < numPts; ++m) {
        int x = m * 2, y = x + 1;
        dst.store(m, w0 * P[0][x] + w1 * P[1][x], w0 * P[0][y] + w1 * P[1][y]);
    }
}

void blendPoints2(float* const* P, int numPts, const float* t, const PointDestination& dst) {
    float u0 = 1.0f - t[0];
    float u1 = 1.0f - t[1];
    float w0 = u1 * u0;
    float w1 = u1 * t[0];
    float w2 = t[1] * u0;
    float w3 = t[1] * t[0];
    if (isPacked(dst)) {
        const float* p0 = P[0];
        const float* p1 = P[1];
        const float* p2 = P[2];
        const float* p3 = P[3];
        float* out = dst.base;
        runPacked([=] {
            for (int i = 0; i < 2 * numPts; ++i) out[i] = w0 * p0[i] + w1 * p1[i] + w2 * p2[i] + w3 * p3[i];
        });
        return;
    }
    for (int m = 0; m < numPts; ++m) {
        int x = m * 2, y = x + 1;
        dst.store(m, w0 * P[0][x] + w1 * P[1][x] + w2 * P[2][x] + w3 * P[3][x],
                  w0 * P[0][y] + w1 * P[1][y] + w2 * P[2][y] + w3 * P[3][y]);
    }
}

// Sum over the eight corners, in corner order, of weight * coordinate.
inline float sumCorners3(const float* w, float* const* P, int coordinate) {
    return w[0] * P[0][coordinate] + w[1] * P[1][coordinate] + w[2] * P[2][coordinate] +
           w[3] * P[3][coordinate] + w[4] * P[4][coordinate] + w[5] * P[5][coordinate] +
           w[6] * P[6][coordinate] + w[7] * P[7][coordinate];
}

void blendPoints3(float* const* P, int numPts, const float* t, const PointDestination& dst) {
    float w[8];
    for (int corner = 0; corner < 8; ++corner)
        w[corner] = (cornerFactor(corner, 2, t) * cornerFactor(corner, 1, t)) * cornerFactor(corner, 0, t);
    if (isPacked(dst)) {
        float* out = dst.base;
        runPacked([&] {
            for (int i = 0; i < 2 * numPts; ++i) out[i] = sumCorners3(w, P, i);
        });
        return;
    }
    for (int m = 0; m < numPts; ++m) {
        int x = m * 2, y = x + 1;
        dst.store(m, sumCorners3(w, P, x), sumCorners3(w, P, y));
    }
}

// mix over parameter 0, then over parameter 1, of the four corners from P[first] on.
inline float mixQuad(float* const* P, int first, int coordinate, const float* t) {
    float* const* c = P + first;
    return mix(mix(c[0][coordinate], c[1][coordinate], t[0]), mix(c[2][coordinate], c[3][coordinate], t[0]),
               t[1]);
}

inline float mixSixteen(float* const* P, int coordinate, const float* t) {
    float lower = mix(mixQuad(P, 0, coordinate, t), mixQuad(P, 4, coordinate, t), t[2]);
    float upper = mix(mixQuad(P, 8, coordinate, t), mixQuad(P, 12, coordinate, t), t[2]);
    return mix(lower, upper, t[3]);
}

void blendPoints4(float* const* P, int numPts, const float* t, const PointDestination& dst) {
    if (isPacked(dst)) {
        // The sixteen key forms and the weights in locals, and the loop marked
        // free of dependencies from one element to the next (element i reads
        // only element i of every key form, also when the destination is one of
        // them): too many arrays for the compiler's own overlap checks.
        float* const corners[16] = {P[0], P[1], P[2],  P[3],  P[4],  P[5],  P[6],  P[7],
                                    P[8], P[9], P[10], P[11], P[12], P[13], P[14], P[15]};
        const float weights[4] = {t[0], t[1], t[2], t[3]};
        float* out = dst.base;
        runPacked([&] {
            KINEMO_INDEPENDENT_ITERATIONS
            for (int i = 0; i < 2 * numPts; ++i) out[i] = mixSixteen(corners, i, weights);
        });
        return;
    }
    for (int m = 0; m < numPts; ++m) {
        int x = m * 2, y = x + 1;
        dst.store(m, mixSixteen(P, x, t), mixSixteen(P, y, t));
    }
}

void blendPointsGeneral(float* const* keyForms, const unsigned short* I, int n, int numPts, const float* t,
                        const PointDestination& dst) {
    int cornerCount = generalCornerCount(n);
    GeneralSumScratch scratch(cornerCount, sizeof(float*));
    if (!scratch.ok()) {
        copyPoints(keyForms[I[0]], numPts, dst);
        return;
    }
    const float* weights = scratch.weights;
    float** corners = (float**)scratch.values;
    fillGeneralWeights(scratch.weights, cornerCount, n, t);
    for (int corner = 0; corner < cornerCount; ++corner) corners[corner] = keyForms[I[corner]];
    for (int m = 0; m < numPts; ++m) {
        int x = m * 2, y = x + 1;
        float sumX = 0.0f;
        float sumY = 0.0f;
        for (int corner = 0; corner < cornerCount; ++corner) {
            sumX = sumX + weights[corner] * corners[corner][x];
            sumY = sumY + weights[corner] * corners[corner][y];
        }
        dst.store(m, sumX, sumY);
    }
}

}  // namespace

int UtInterpolate::locateCorners(ModelContext& ctx, PivotManager& pivotManager, bool* outOfRange) {
    int interpolationCount = pivotManager.calcPivotValue(ctx, outOfRange);
    pivotManager.calcPivotIndexies(ctx.tmpPivotTableIndices, ctx.tmpPivotWeights, interpolationCount);
    return PivotManager::tableInterpolationCount(interpolationCount);
}

int UtInterpolate::interpolateInt(ModelContext& ctx, PivotManager& pivotManager, bool* outOfRange,
                                  LDVector<int>& values) {
    return blendInt(ctx, locateCorners(ctx, pivotManager, outOfRange), values);
}

int UtInterpolate::blendInt(ModelContext& ctx, int n, LDVector<int>& values) {
    const int* v = values.getPtr();
    const unsigned short* I = ctx.tmpPivotTableIndices;
    const float* t = ctx.tmpPivotWeights;
    switch (n) {
        case 0:
            return v[I[0]];
        case 1:
            return ilerp(v[I[0]], v[I[1]], t[0]);
        case 2:
            return blendInt2(v, I, t);
        case 3:
            return blendInt3(v, I, t);
        case 4:
            return blendInt4(v, I, t);
        default:
            return blendIntGeneral(v, I, t, n);
    }
}

float UtInterpolate::interpolateFloat(ModelContext& ctx, PivotManager& pivotManager, bool* outOfRange,
                                      LDVector<float>& values) {
    return blendFloat(ctx, locateCorners(ctx, pivotManager, outOfRange), values);
}

float UtInterpolate::blendFloat(ModelContext& ctx, int n, LDVector<float>& values) {
    const float* v = values.getPtr();
    const unsigned short* I = ctx.tmpPivotTableIndices;
    const float* t = ctx.tmpPivotWeights;
    switch (n) {
        case 0:
            return v[I[0]];
        case 1:
            return lerp(v[I[0]], v[I[1]], t[0]);
        case 2:
            return blendFloatQuad(v, I, 0, t);
        case 3:
            return blendFloat3(v, I, t);
        case 4:
            return blendFloat4(v, I, t);
        default:
            return blendFloatGeneral(v, I, t, n);
    }
}

void UtInterpolate::interpolatePoints(ModelContext& ctx, PivotManager& pivotManager, bool* outOfRange,
                                      int numPts, LDVector<float*>& pivotPoints, float* dstPoints,
                                      int ptOffset, int ptStep) {
    blendPoints(ctx, locateCorners(ctx, pivotManager, outOfRange), numPts, pivotPoints, dstPoints, ptOffset,
                ptStep);
}

void UtInterpolate::blendPoints(ModelContext& ctx, int n, int numPts, LDVector<float*>& pivotPoints,
                                float* dstPoints, int ptOffset, int ptStep) {
    const unsigned short* I = ctx.tmpPivotTableIndices;
    const float* t = ctx.tmpPivotWeights;
    PointDestination dst = {dstPoints, ptOffset, ptStep};

    float* const* keyForms = pivotPoints.getPtr();
    if (n > 4) {
        blendPointsGeneral(keyForms, I, n, numPts, t, dst);
        return;
    }
    // The key forms at the 2^n corners, in corner order.
    float* corners[16];
    int cornerCount = 1 << n;
    for (int corner = 0; corner < cornerCount; ++corner) corners[corner] = keyForms[I[corner]];
    switch (n) {
        case 0:
            copyPoints(corners[0], numPts, dst);
            return;
        case 1:
            blendPoints1(corners, numPts, t, dst);
            return;
        case 2:
            blendPoints2(corners, numPts, t, dst);
            return;
        case 3:
            blendPoints3(corners, numPts, t, dst);
            return;
        default:
            blendPoints4(corners, numPts, t, dst);
            return;
    }
}

}  // namespace kinemo
