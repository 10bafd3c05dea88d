#include <gtest/gtest.h>

#include <cmath>

#include "kinemo/util/UtMath.h"

using kinemo::UtMath;

namespace {

const double PI = 3.14159265358979323846;

}  // namespace

TEST(UtMath, AngleDiffStepsIntoMinusPiToPi) {
    EXPECT_EQ(UtMath::getAngleDiff(3.0, -3.0), 6.0 - 2 * PI);
    EXPECT_EQ(UtMath::getAngleDiff(-3.0, 3.0), -6.0 + 2 * PI);
    EXPECT_EQ(UtMath::getAngleDiff(PI, 0.0), PI);  // both ends stay
    EXPECT_EQ(UtMath::getAngleDiff(-PI, 0.0), -PI);
    EXPECT_EQ(UtMath::getAngleDiff(0.5, 0.25), 0.25);
    EXPECT_EQ(UtMath::getAngleDiff(7.0, 0.0), 7.0 - 2 * PI);
    EXPECT_EQ(UtMath::getAngleDiff(-20.0, 0.0), -20.0 + 2 * PI + 2 * PI + 2 * PI);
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
    EXPECT_EQ(UtMath::fsin(0.5), std::sin(0.5));
}
