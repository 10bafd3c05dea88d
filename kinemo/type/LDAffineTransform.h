#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

// A 2D affine matrix (object tag 17 of the model file). A point (x, y) maps to
//   (m00 * x + m01 * y + m02,  m10 * x + m11 * y + m12):
// the six numbers are stored column by column, the translation last.
//
// kind caches which terms are not trivial so that transform() can skip them:
//   0 identity                         1 translation only
//   2 scale only (no translation)      3 scale and translation
//   4 swap: m00 = m11 = 0, no transl.  5 swap with translation
//   6 general, no translation          7 general with translation
// Call update() after changing any of the six numbers.
//
// The factors used by factorize(), setFactor() and interpolate() are, in order:
// scale x, scale y, shear, rotation (radians), translation x, translation y.
class LDAffineTransform : public LDObject {
public:
    // The identity: m00 = m11 = 1, the other four 0, kind 0.
    LDAffineTransform();
    // Stores the six numbers in this order and computes kind.
    LDAffineTransform(float m00, float m10, float m01, float m11, float m02, float m12);
    virtual ~LDAffineTransform();

    // Recomputes kind from the six numbers (exact float comparisons).
    void update();

    // Maps count points stored as (x, y) pairs from src to dst by the formula of
    // kind; src and dst may be the same array. A kind outside 0 ... 7 writes nothing.
    void transform(float* src, float* dst, int count);

    // Copies the six numbers, in field order, to out[0 ... 5].
    void getMatrix(float* out) const;

    // Writes the six factors to out[0 ... 5]. A matrix whose first column is zero
    // prints a message and leaves the plain matrix in out.
    void factorize(float* out) const;

    // Builds the matrix from six factors (the order of factorize) and computes kind.
    void setFactor(float* factors);

    // Blends a and b through their factors by t (0: a, 1: b) into result. The
    // rotation is blended as a plain number of radians, without wrapping.
    static void interpolate(LDAffineTransform& a, LDAffineTransform& b, float t, LDAffineTransform& result);

    float m00;
    float m10;
    float m01;
    float m11;
    float m02;
    float m12;
    // Which terms transform() applies; see the table above.
    int kind;
};

}  // namespace kinemo
