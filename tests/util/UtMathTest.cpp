#include <gtest/gtest.h>

#include <cmath>

#include "kinemo/util/UtMath.h"

using kinemo::UtMath;

namespace {

const double PI = 3.14159265358979323846;

}  // namespace

TEST(UtMath, AngleDiffStepsIntoMinusPiToPi) {
    struct Case {
        double a, b;
        double diff;
    };
    const Case cases[] = {
        {3.0, -3.0, -0x1.21fb54442d18p-2},  // 6 - 2 pi = -0.28318530717958623
        {-3.0, 3.0, 0x1.21fb54442d18p-2},
        {PI, 0.0, PI},  // both ends stay
        {-PI, 0.0, -PI},
        {0.5, 0.25, 0.25},
        {7.0, 0.0, 0x1.6f0255dde974p-1},  // 7 - 2 pi = 0.71681469282041377
        // -20 + 6 pi = -1.1504440784612413: three steps of 2 pi, and one step of
        // 6 pi, give the same bits.
        {-20.0, 0.0, -0x1.268380ccde2ep+0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UtMath::getAngleDiff(c.a, c.b), c.diff) << c.a << " - " << c.b;
    }
}

TEST(UtMath, AngleDiffOfHugeOrInfiniteValuesEnds) {
    const double huge = UtMath::getAngleDiff(1e300, 0.0);
    EXPECT_GE(huge, -PI);
    EXPECT_LE(huge, PI);
    EXPECT_TRUE(std::isnan(UtMath::getAngleDiff(INFINITY, 0.0)));
    EXPECT_TRUE(std::isnan(UtMath::getAngleDiff(NAN, 0.0)));
}

TEST(UtMath, AngleNotAbsIsSignedFromSecondDirectionToFirst) {
    float up[2] = {0.0f, 1.0f};
    float right[2] = {1.0f, 0.0f};
    EXPECT_EQ(UtMath::getAngleNotAbs(up, right), PI / 2);
    EXPECT_EQ(UtMath::getAngleNotAbs(right, up), -PI / 2);

    // Just below and just above the negative x axis: a small turn, not a full one.
    float belowLeft[2] = {-1.0f, -0.001f};
    float aboveLeft[2] = {-1.0f, 0.001f};
    const double turn = UtMath::getAngleNotAbs(belowLeft, aboveLeft);
    EXPECT_GT(turn, 0.0);
    EXPECT_LT(turn, 0.01);
}

TEST(UtMath, ConversionConstants) {
    EXPECT_EQ(UtMath::RAD_TO_DEG_F, 57.29578f);
    EXPECT_EQ(UtMath::DEG_TO_RAD_F, 0.017453292f);
    EXPECT_EQ(UtMath::RAD_TO_DEG_D, 57.29577951308232);
    EXPECT_EQ(UtMath::DEG_TO_RAD_D, 0.017453292519943295);
    EXPECT_EQ(UtMath::fsin(0.5), 0x1.eaee8744b05fp-2);  // sin 0.5 = 0.479425538604203
}
