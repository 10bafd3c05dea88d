/*
 * Maps points through a 2D matrix and blends two such matrices. update() sorts the six numbers
 * into one of eight kinds, and transform() uses that cached kind to choose the shortest formula
 * that still gives the full result. The constructor with arguments and setFactor() therefore end
 * with update(). Blending takes both matrices apart with factorize(), mixes the six factors
 * linearly and lets setFactor() rebuild a matrix together with its kind.
 */
#include "kinemo/type/LDAffineTransform.h"

#include <cmath>

#include "kinemo/util/UtDebug.h"

namespace kinemo {

LDAffineTransform::LDAffineTransform() : m00(1), m10(0), m01(0), m11(1), m02(0), m12(0), kind(0) {}

LDAffineTransform::LDAffineTransform(float m00, float m10, float m01, float m11, float m02, float m12)
    : m00(m00), m10(m10), m01(m01), m11(m11), m02(m02), m12(m12), kind(0) {
    update();
}

LDAffineTransform::~LDAffineTransform() {}

void LDAffineTransform::update() {
    const bool translates = m02 != 0 || m12 != 0;
    const int translationBit = translates ? 1 : 0;
    // The linear part chooses an even base and a translation adds 1: m00 = m11 = 2 with m02 = 5
    // gives 2 + 1 = 3. An all-zero linear part also lands here, as kind 2, not as a swap.
    if (m01 == 0 && m10 == 0) {
        const bool unitDiagonal = m00 == 1 && m11 == 1;
        kind = (unitDiagonal ? 0 : 2) + translationBit;
    } else {
        const bool zeroDiagonal = m00 == 0 && m11 == 0;
        kind = (zeroDiagonal ? 4 : 6) + translationBit;
    }
}

void LDAffineTransform::transform(float* src, float* dst, int count) {
    if (kind == 0) {
        if (src != dst) {
            for (int floatIndex = 0; floatIndex < 2 * count; ++floatIndex) dst[floatIndex] = src[floatIndex];
        }
        return;
    }
    if (kind < 0 || kind > 7) return;
    for (int pointIndex = 0; pointIndex < count; ++pointIndex) {
        // Both coordinates are read before either is written, since each output may need both
        // inputs; this is what lets src and dst be the same array.
        const float x = src[2 * pointIndex];
        const float y = src[2 * pointIndex + 1];
        float mappedX = 0;
        float mappedY = 0;
        switch (kind) {
            case 1:
                mappedX = x + m02;
                mappedY = y + m12;
                break;
            case 2:
                mappedX = m00 * x;
                mappedY = m11 * y;
                break;
            case 3:
                mappedX = m00 * x + m02;
                mappedY = m11 * y + m12;
                break;
            case 4:
                mappedX = m01 * y;
                mappedY = m10 * x;
                break;
            case 5:
                mappedX = m01 * y + m02;
                mappedY = m10 * x + m12;
                break;
            case 6:
                mappedX = m00 * x + m01 * y;
                mappedY = m10 * x + m11 * y;
                break;
            // Only kind 7 gets here: 0 has returned above and the range check has dropped the
            // rest.
            default:
                mappedX = m00 * x + m01 * y + m02;
                mappedY = m10 * x + m11 * y + m12;
                break;
        }
        dst[2 * pointIndex] = mappedX;
        dst[2 * pointIndex + 1] = mappedY;
    }
}

void LDAffineTransform::getMatrix(float* out) const {
    out[0] = m00;
    out[1] = m10;
    out[2] = m01;
    out[3] = m11;
    out[4] = m02;
    out[5] = m12;
}

void LDAffineTransform::factorize(float* out) const {
    // Puts the translation into out[4] and out[5], and supplies the contents left behind by the
    // early return.
    getMatrix(out);
    const double col0 = m00;
    const double col1 = m10;
    const float scaleX = static_cast<float>(std::sqrt(col0 * col0 + col1 * col1));
    if (scaleX == 0) {
        UtDebug::print("%s",
                       "----------------------------- LDAffineTransform::factorize() / rt==0"
                       "-----------------------------");
        return;
    }
    // The determinant equals scale x times scale y, so dividing by scale x leaves scale y. For m00
    // = 0, m10 = 2, m01 = -3, m11 = 0 the scales are 2 and 6 / 2 = 3, the shear is 0 and the
    // rotation is pi / 2.
    const float determinant = m00 * m11 - m01 * m10;
    out[0] = scaleX;
    out[1] = determinant / scaleX;
    out[2] = (m10 * m11 + m00 * m01) / determinant;
    out[3] = static_cast<float>(std::atan2(static_cast<double>(m10), static_cast<double>(m00)));
    // out[4] and out[5] keep the translation.
}

void LDAffineTransform::setFactor(float* factors) {
    const float cosine = static_cast<float>(std::cos(static_cast<double>(factors[3])));
    const float sine = static_cast<float>(std::sin(static_cast<double>(factors[3])));
    m00 = factors[0] * cosine;
    m10 = factors[0] * sine;
    m01 = factors[1] * (cosine * factors[2] - sine);
    m11 = factors[1] * (sine * factors[2] + cosine);
    m02 = factors[4];
    m12 = factors[5];
    update();
}

void LDAffineTransform::interpolate(LDAffineTransform& a, LDAffineTransform& b, float t,
                                    LDAffineTransform& result) {
    // Both inputs are reduced to local factors before result is written, so result may be a or b.
    // Rotations of 3 and -3 at t = 0.5 blend to 0.
    float factorsA[6];
    float factorsB[6];
    a.factorize(factorsA);
    b.factorize(factorsB);
    float blended[6];
    for (int factorIndex = 0; factorIndex < 6; ++factorIndex) {
        blended[factorIndex] = factorsA[factorIndex] + (factorsB[factorIndex] - factorsA[factorIndex]) * t;
    }
    result.setFactor(blended);
}

}  // namespace kinemo
