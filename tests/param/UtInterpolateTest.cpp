/*
 * Checks the integer, float and point blends of UtInterpolate against results worked out by hand.
 * The blend helpers set up the parameters from a list of fractions, hand the key values over in
 * corner order and make one interpolation call on the fixture's context and manager. Because those
 * parameters stay in the fixture, a test that blends more than once calls startOver() between
 * blends. Results are compared exactly or by bit pattern where the order of operations matters,
 * and within a tolerance of a double-precision reference where it does not.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "kinemo/param/UtInterpolate.h"
#include "support/PivotFixture.h"

namespace kinemo {
namespace {

using test::PivotFixture;

// Exposes the exact representation, so that two results one rounding step apart, or zeros of
// different sign, compare as different. Copying the bytes avoids reading a float through an
// integer pointer, which the language does not allow.
unsigned int bitsOf(float value) {
    unsigned int bits = 0;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

template <class T>
void fill(LDVector<T>& vector, const std::vector<T>& values) {
    for (const T& value : values) vector.push_back(value);
}

// Blends over parameters "T0", "T1", ... with pivots 0 and 1, each set to its
// fraction; the key values are indexed by corner (first parameter fastest).
class UtInterpolateTest : public PivotFixture {
protected:
    // The key list needs one entry for each corner, so n fractions go with 2^n keys. Keys 0 and 1
    // differ only in T0, keys 0 and 2 only in T1.
    int blendInts(const std::vector<float>& fractions, const std::vector<int>& keys) {
        addUnitParams(fractions);
        LDVector<int> values(nullptr);
        fill(values, keys);
        bool outOfRange = false;
        return UtInterpolate::interpolateInt(*ctx, *manager, &outOfRange, values);
    }

    float blendFloats(const std::vector<float>& fractions, const std::vector<float>& keys) {
        addUnitParams(fractions);
        LDVector<float> values(nullptr);
        fill(values, keys);
        bool outOfRange = false;
        return UtInterpolate::interpolateFloat(*ctx, *manager, &outOfRange, values);
    }

    // Key forms of points: keyForms[k] holds the packed points of key form k.
    void blendPoints(const std::vector<float>& fractions, std::vector<std::vector<float>>& keyForms,
                     float* dst, int ptOffset, int ptStep) {
        // The pointer list built here borrows the storage of keyForms, so the forms must not be
        // resized before the interpolation call returns.
        addUnitParams(fractions);
        LDVector<float*> pointers(nullptr);
        for (std::vector<float>& form : keyForms) pointers.push_back(form.data());
        // A point takes two floats, so a form of {0, 0, 2, 4} counts as 2 points. The count comes
        // from the first form alone: keyForms must not be empty and the other forms must be at
        // least as long.
        int numPts = (int)keyForms[0].size() / 2;
        bool outOfRange = false;
        UtInterpolate::interpolatePoints(*ctx, *manager, &outOfRange, numPts, pointers, dst, ptOffset,
                                         ptStep);
    }

    // Plain double-precision multilinear blend of keys over the fractions t.
    static double reference(const std::vector<float>& keys, const std::vector<float>& t) {
        double sum = 0.0;
        for (size_t corner = 0; corner < keys.size(); ++corner) {
            double weight = 1.0;
            // Bit j of the corner number tells which pivot parameter j is on: a set bit
            // contributes t[j], a clear one 1 - t[j]. With t = {0.25, 0.5}, corner 2 (binary 10)
            // weighs 0.75 * 0.5 = 0.375.
            for (size_t j = 0; j < t.size(); ++j) weight *= ((corner >> j) & 1) ? t[j] : 1.0 - t[j];
            sum += weight * keys[corner];
        }
        return sum;
    }
};

// A few float roundings of values up to 5.1 in size.
const double BLEND_TOLERANCE = 16 * FLT_EPSILON * 5.1;

// The largest magnitude here, 5.1, is the one BLEND_TOLERANCE is scaled by; a larger key would
// call for a wider tolerance. Three-parameter tests use the first eight keys, four-parameter tests
// all sixteen.
const std::vector<float> SIXTEEN_KEYS = {0.1f,  2.6f, -0.45f, 5.1f, 3.3f,  -1.7f, 0.05f, 1.3f,
                                         -2.2f, 0.7f, 4.4f,   0.3f, -0.9f, 2.2f,  1.1f,  -3.6f};

// ---- integers --------------------------------------------------------------

TEST_F(UtInterpolateTest, IntegerBlendOfOneParameterTruncatesTowardZero) {
    EXPECT_EQ(12, blendInts({0.5f}, {10, 15}));
}

// The exact blend is -12.5. Rounding down would give -13, so this tells truncation from flooring,
// which the positive case (12.5 to 12) cannot do.
TEST_F(UtInterpolateTest, NegativeIntegerBlendTruncatesTowardZero) {
    EXPECT_EQ(-12, blendInts({0.5f}, {-10, -15}));
}

struct IntCase {
    std::vector<float> fractions;
    std::vector<int> keys;
    int expected;  // truncated after every lerp; a single truncation would differ (but for the first)
};

// Names the case by its fractions and expected value in test output.
void PrintTo(const IntCase& c, std::ostream* out) {
    *out << c.fractions.size() << " levels, fractions";
    for (float f : c.fractions) *out << ' ' << f;
    *out << ", expected " << c.expected;
}

class UtInterpolateIntLevels : public UtInterpolateTest, public testing::WithParamInterface<IntCase> {};

TEST_P(UtInterpolateIntLevels, TruncatesAfterEveryLevel) {
    const IntCase& c = GetParam();
    EXPECT_EQ(c.expected, blendInts(c.fractions, c.keys));
}

// The third case in full: the fraction 0.9 turns the pairs into 0, 2, 4, 6, then 0.6 gives 1.2 and
// 5.2, cut to 1 and 5, and 0.5 gives 3. Without the cuts in between the sum is 0.9 + 1.2 + 2 =
// 4.1, hence 4.
INSTANTIATE_TEST_SUITE_P(Cases, UtInterpolateIntLevels,
                         testing::Values(IntCase{{0.55f, 0.5f}, {0, 10, 10, 20}, 10},  // 5 and 15, then 10
                                         IntCase{{0.9f, 0.6f}, {0, 1, 2, 3}, 1},  // 0 and 2, then 1 (not 2)
                                         IntCase{{0.9f, 0.6f, 0.5f}, {0, 1, 2, 3, 4, 5, 6, 7}, 3},  // not 4
                                         IntCase{{0.9f, 0.6f, 0.5f, 0.5f},
                                                 {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                                 7}),  // not 8
                         [](const testing::TestParamInfo<IntCase>& info) {
                             // Test names must be unique within the suite. Two cases have two
                             // levels, so the index is appended: 2Levels_Case0 and 2Levels_Case1.
                             return std::to_string(info.param.fractions.size()) + "Levels_Case" +
                                    std::to_string(info.index);
                         });

TEST_F(UtInterpolateTest, IntegerGeneralSumTruncatesOnceAtTheEnd) {
    std::vector<int> keys;
    for (int k = 0; k < 32; ++k) keys.push_back(-3 * k);
    EXPECT_EQ(-46, blendInts({0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, keys));  // -46.5
}

// ---- floats ----------------------------------------------------------------

TEST_F(UtInterpolateTest, FloatBlendOfOneParameterIsALerp) {
    EXPECT_EQ(1.5f, blendFloats({0.25f}, {1.0f, 3.0f}));
}

// The two orders of operation differ by one unit in the last place, which a tolerance would hide,
// so the bits are compared.
TEST_F(UtInterpolateTest, FloatBlendOfOneParameterFollowsItsOperationOrder) {
    // a + (b - a) * t; (1 - t) * a + t * b would give 0x3EEB851F.
    EXPECT_EQ(0x3EEB8520u, bitsOf(blendFloats({0.7f}, {1.3f, 0.1f})));
}

TEST_F(UtInterpolateTest, FloatBlendOfTwoParametersMixesTwoLerps) {
    // mix(lerp, lerp); the weighted sum would give 0x3EED4FE0, three lerps 0x3EED4FDE.
    EXPECT_EQ(0x3EED4FDDu, bitsOf(blendFloats({0.7f, 0.7f}, {1.3f, 0.1f, 2.6f, -0.45f})));
}

TEST_F(UtInterpolateTest, FloatBlendsOfThreeAndFourParametersMatchAPlainBlend) {
    for (int n = 3; n <= 4; ++n) {
        SCOPED_TRACE(n);
        startOver();
        std::vector<float> t = {0.3f, 0.85f, 0.6f, 0.15f};
        // Keeps the first n fractions, to go with the first 2^n keys taken below.
        t.resize(n);
        std::vector<float> keys(SIXTEEN_KEYS.begin(), SIXTEEN_KEYS.begin() + (1 << n));
        EXPECT_NEAR(reference(keys, t), blendFloats(t, keys), BLEND_TOLERANCE);
    }
}

TEST_F(UtInterpolateTest, AllOnPivotsTakesTheKeyFormAtTheirFlatIndex) {
    // T0 on pivot 1, T1 on pivot 0: flat index 1.
    EXPECT_EQ(7.25f, blendFloats({1.0f, 0.0f}, {0.0f, 7.25f, 1.0f, 2.0f}));
    // The second blend needs fresh parameters. Now T0 is on pivot 0 and T1 on pivot 1, so the flat
    // index is 2 and the key is -3.
    startOver();
    EXPECT_EQ(-3, blendInts({0.0f, 1.0f}, {0, 1, -3, 2}));
}

TEST_F(UtInterpolateTest, FiveParametersAtHalfAverageTheThirtyTwoCorners) {
    std::vector<float> keys;
    for (int k = 0; k < 32; ++k) keys.push_back((float)k);
    // Each corner weighs 1/32, which a float holds exactly, so 496 / 32 = 15.5 can be compared
    // without a tolerance.
    EXPECT_EQ(15.5f, blendFloats({0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, keys));
}

TEST_F(UtInterpolateTest, BlendOverMoreThanSixParametersUsesTheFirstSix) {
    // The seventh parameter is taken on its lower pivot: the average of corners 0 ... 63.
    std::vector<float> keys;
    for (int k = 0; k < 128; ++k) keys.push_back((float)k);
    // Capturing has to start before the blend, since the message is printed during that call. An
    // average over all 128 keys would be 63.5 instead of 31.5.
    testing::internal::CaptureStdout();
    float blended = blendFloats({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, keys);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(31.5f, blended);
    EXPECT_NE(std::string::npos, output.find("Over the interpolation buffer size :: 128"));
}

// ---- points ----------------------------------------------------------------

TEST_F(UtInterpolateTest, PointsOnPivotsAreCopiedFromTheOneKeyForm) {
    std::vector<std::vector<float>> keyForms = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    float packed[4] = {0, 0, 0, 0};
    blendPoints({1.0f}, keyForms, packed, 0, 2);
    EXPECT_EQ((std::vector<float>{5, 6, 7, 8}), std::vector<float>(packed, packed + 4));
}

TEST_F(UtInterpolateTest, PointsGoToAStridedDestinationAndLeaveTheRestAlone) {
    std::vector<std::vector<float>> keyForms = {{0, 0, 2, 4}, {4, 8, 6, 12}};
    // With offset 1 and step 3, point i lands at index 1 + 3i, so the points fill 1, 2 and 4, 5.
    // The -7 at 0, 3 and 6 reveals any write outside them. The first point is a quarter of the way
    // from (0, 0) to (4, 8), that is (1, 2).
    float strided[7] = {-7, -7, -7, -7, -7, -7, -7};
    blendPoints({0.25f}, keyForms, strided, 1, 3);
    EXPECT_EQ((std::vector<float>{-7, 1, 2, -7, 3, 6, -7}), std::vector<float>(strided, strided + 7));
}

TEST_F(UtInterpolateTest, StridedCopyOnPivotsLeavesTheRestAlone) {
    std::vector<std::vector<float>> keyForms = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    float strided[7] = {-7, -7, -7, -7, -7, -7, -7};
    // Fraction 0 selects key form 0 with nothing to blend, yet the copy must still go point by
    // point: one block of four floats would overwrite index 3.
    blendPoints({0.0f}, keyForms, strided, 1, 3);
    EXPECT_EQ((std::vector<float>{-7, 1, 2, -7, 3, 4, -7}), std::vector<float>(strided, strided + 7));
}

TEST_F(UtInterpolateTest, PointBlendsFollowTheirWeightOrder) {
    // x keys as in the float tests, y keys negated. Point weights differ from the
    // float blends: (1 - t) * a + t * b for one parameter, a sum of four weights for two.
    struct Case {
        const std::vector<float>& fractions;
        std::vector<float> xKeys;
        unsigned int expectedX;
    };
    const Case cases[] = {
        {{0.7f}, {1.3f, 0.1f}, 0x3EEB851Fu},
        {{0.7f, 0.7f}, {1.3f, 0.1f, 2.6f, -0.45f}, 0x3EED4FE0u},
        // weights (f2 * f1) * f0; the general order ((1 * f0) * f1) * f2 would give 0x3F875F70
        {{0.6f, 0.6f, 0.15f}, {1.3f, 0.7f, 2.6f, 1.3f, -1.7f, -1.7f, 0.1f, -1.7f}, 0x3F875F71u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xKeys.size());
        startOver();
        std::vector<std::vector<float>> keyForms;
        for (float x : c.xKeys) keyForms.push_back({x, -x});
        float dst[2] = {0, 0};
        blendPoints(c.fractions, keyForms, dst, 0, 2);
        EXPECT_EQ(c.expectedX, bitsOf(dst[0]));
        // Rounding to nearest is symmetric about zero, so negated keys must give the same bits
        // with only the sign bit set.
        EXPECT_EQ(c.expectedX | 0x80000000u, bitsOf(dst[1]));
    }
}

TEST_F(UtInterpolateTest, PointBlendsOfThreeAndFourParametersMatchAPlainBlend) {
    for (int n = 3; n <= 4; ++n) {
        SCOPED_TRACE(n);
        startOver();
        std::vector<float> t = {0.3f, 0.85f, 0.6f, 0.15f};
        t.resize(n);
        std::vector<float> xKeys(SIXTEEN_KEYS.begin(), SIXTEEN_KEYS.begin() + (1 << n));
        // Reversing the keys gives y a different answer from x, so mixed-up coordinates would
        // show.
        std::vector<float> yKeys(xKeys.rbegin(), xKeys.rend());
        std::vector<std::vector<float>> keyForms;
        for (size_t k = 0; k < xKeys.size(); ++k) keyForms.push_back({xKeys[k], yKeys[k]});
        float dst[2] = {0, 0};
        blendPoints(t, keyForms, dst, 0, 2);
        EXPECT_NEAR(reference(xKeys, t), dst[0], BLEND_TOLERANCE);
        EXPECT_NEAR(reference(yKeys, t), dst[1], BLEND_TOLERANCE);
    }
}

TEST_F(UtInterpolateTest, FiveParametersAtHalfAverageThirtyTwoPointKeyForms) {
    std::vector<std::vector<float>> keyForms;
    // Averaging k over 0 ... 31 gives 15.5, so the coordinates come to 15.5, 31 and -15.5. The
    // constant 1 stays 1 only if the weights add up to one.
    for (int k = 0; k < 32; ++k) keyForms.push_back({(float)k, (float)(2 * k), (float)(-k), 1.0f});
    float dst[4] = {0, 0, 0, 0};
    blendPoints({0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, keyForms, dst, 0, 2);
    EXPECT_EQ((std::vector<float>{15.5f, 31.0f, -15.5f, 1.0f}), std::vector<float>(dst, dst + 4));
}

}  // namespace
}  // namespace kinemo
