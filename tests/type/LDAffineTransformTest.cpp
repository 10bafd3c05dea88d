/*
 * Checks how an affine transform classifies itself, maps points and splits into factors and back.
 * Transforms are built from six entries in column order and read back through their public fields.
 * The kind number links the tests: construction, setFactor() and interpolate() must keep it in
 * step with the matrix, because transform() picks its formula by it.
 */
#include <gtest/gtest.h>
#include <stdio_ext.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "kinemo/type/LDAffineTransform.h"
#include "support/LibraryTest.h"

using kinemo::LDAffineTransform;

namespace {

using LDAffineTransformTest = kinemo::test::LibraryTest;

// Rounded from double to float once, so that the angle from factorize() can be compared exactly.
const float HALF_PI = static_cast<float>(std::atan2(1.0, 0.0));

}  // namespace

// The kind adds up bits: 1 for a translation, 2 for a scale, 4 for a non-zero m10 or m01. A
// quarter turn has a zero diagonal and gets 4 alone, while 0.8, 0.6, -0.6, 0.8 gets 4 + 2 = 6.
TEST_F(LDAffineTransformTest, KindNamesTheTermsThatAreNotTrivial) {
    struct Case {
        float m[6];  // m00, m10, m01, m11, m02, m12
        int kind;
    };
    const Case cases[] = {
        {{1, 0, 0, 1, 0, 0}, 0},    {{1, 0, 0, 1, 5, 0}, 1},
        {{1, 0, 0, 1, 0, -2}, 1},   {{2, 0, 0, 3, 0, 0}, 2},
        {{1, 0, 0, 3, 0, 0}, 2},    {{2, 0, 0, 3, 0, 1}, 3},
        {{0, 1, -1, 0, 0, 0}, 4},   {{0, 1, 0, 0, 0, 0}, 4},
        {{0, 1, -1, 0, 4, 0}, 5},   {{0.8f, 0.6f, -0.6f, 0.8f, 0, 0}, 6},
        {{0, 0.5f, 0, 2, 0, 0}, 6}, {{0.8f, 0.6f, -0.6f, 0.8f, 1, 1}, 7},
    };
    EXPECT_EQ(LDAffineTransform().kind, 0);
    for (const Case& c : cases) {
        LDAffineTransform transform(c.m[0], c.m[1], c.m[2], c.m[3], c.m[4], c.m[5]);
        EXPECT_EQ(transform.kind, c.kind) << c.m[0] << " " << c.m[1] << " " << c.m[2] << " " << c.m[3];
    }
}

// x becomes m00 * x + m01 * y + m02 and y becomes m10 * x + m11 * y + m12. In the last row that is
// 1 - 3 + 1 = -1 and 0.5 + 6 + 2 = 8.5.
TEST_F(LDAffineTransformTest, EachKindMapsByItsFormula) {
    struct Case {
        float m[6];
        float mapped[2];  // of the point (2, 3)
    };
    const Case cases[] = {
        {{1, 0, 0, 1, 5, 0}, {7, 3}},
        {{2, 0, 0, 3, 0, 0}, {4, 9}},
        {{2, 0, 0, 3, 1, -1}, {5, 8}},
        {{0, 1, -1, 0, 0, 0}, {-3, 2}},
        {{0, 1, -1, 0, 10, 20}, {7, 22}},
        {{0.5f, 0.25f, -1, 2, 0, 0}, {-2, 6.5f}},
        {{0.5f, 0.25f, -1, 2, 1, 2}, {-1, 8.5f}},
    };
    for (const Case& c : cases) {
        LDAffineTransform transform(c.m[0], c.m[1], c.m[2], c.m[3], c.m[4], c.m[5]);
        // Source and target are one array, so y has to be computed from the x that was there
        // before.
        float points[4] = {2, 3, 2, 3};
        transform.transform(points, points, 2);  // in place
        EXPECT_EQ(points[0], c.mapped[0]) << "kind " << transform.kind;
        EXPECT_EQ(points[1], c.mapped[1]) << "kind " << transform.kind;
        EXPECT_EQ(points[2], c.mapped[0]) << "kind " << transform.kind;
        EXPECT_EQ(points[3], c.mapped[1]) << "kind " << transform.kind;
    }
}

TEST_F(LDAffineTransformTest, IdentityCopiesIntoAnotherArray) {
    LDAffineTransform identity;
    float source[6] = {1, 2, 3, 4, 5, 6};
    float target[8] = {0, 0, 0, 0, 0, 0, -1, -1};
    identity.transform(source, target, 3);
    for (int index = 0; index < 6; ++index) EXPECT_EQ(target[index], source[index]);
    EXPECT_EQ(target[6], -1);  // exactly count points

    // The entries are still those of the identity, so only kind can stop the copy.
    identity.kind = 9;  // a kind outside 0 ... 7 writes nothing
    float untouched[2] = {-1, -1};
    identity.transform(source, untouched, 1);
    EXPECT_EQ(untouched[0], -1);
}

TEST_F(LDAffineTransformTest, FactorizeGivesScaleShearRotationTranslation) {
    float factors[6];
    LDAffineTransform(2, 0, 0, 3, 4, 5).factorize(factors);
    const float scaled[6] = {2, 3, 0, 0, 4, 5};
    for (int index = 0; index < 6; ++index) EXPECT_EQ(factors[index], scaled[index]) << index;

    LDAffineTransform(0, 2, -2, 0, 0, 0).factorize(factors);  // 90 degrees, scale 2
    EXPECT_EQ(factors[0], 2);
    EXPECT_EQ(factors[1], 2);
    EXPECT_EQ(factors[2], 0);
    EXPECT_EQ(factors[3], HALF_PI);

    LDAffineTransform sheared(1.5f, -0.5f, 0.25f, 2, 3, 4);
    sheared.factorize(factors);
    LDAffineTransform rebuilt;
    rebuilt.setFactor(factors);
    EXPECT_NEAR(rebuilt.m00, 1.5f, 1e-6);
    EXPECT_NEAR(rebuilt.m10, -0.5f, 1e-6);
    EXPECT_NEAR(rebuilt.m01, 0.25f, 1e-6);
    EXPECT_NEAR(rebuilt.m11, 2, 1e-6);
    EXPECT_EQ(rebuilt.m02, 3);
    EXPECT_EQ(rebuilt.m12, 4);
    EXPECT_EQ(rebuilt.kind, 7);
}

TEST_F(LDAffineTransformTest, FactorizeOfAZeroColumnKeepsTheMatrix) {
    float factors[6];
    testing::internal::CaptureStdout();
    LDAffineTransform(0, 0, 1, 2, 3, 4).factorize(factors);
    // Like every message of the library, it is flushed at once.
    const std::size_t unflushed = __fpending(stdout);
    // GetCapturedStdout() flushes the stream itself, so the count of pending bytes must be taken
    // before it.
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(unflushed, 0u);
    EXPECT_EQ(printed,
              "----------------------------- LDAffineTransform::factorize() / rt==0"
              "-----------------------------");
    // A first column of (0, 0) has no angle, so the raw entries come back in constructor order.
    const float matrix[6] = {0, 0, 1, 2, 3, 4};
    for (int index = 0; index < 6; ++index) EXPECT_EQ(factors[index], matrix[index]);
}

// The factors are blended, not the entries: 45 degrees at scale 1 gives sqrt(0.5), about 0.707,
// where averaged entries would give 0.5 and shrink the shape.
TEST_F(LDAffineTransformTest, InterpolateHalfwayToAQuarterTurnIsAnEighthTurn) {
    LDAffineTransform identity;
    LDAffineTransform quarterTurn(0, 1, -1, 0, 0, 0);
    LDAffineTransform halfway;
    LDAffineTransform::interpolate(identity, quarterTurn, 0.5f, halfway);
    const float root = std::sqrt(0.5f);
    EXPECT_NEAR(halfway.m00, root, 1e-7);
    EXPECT_NEAR(halfway.m10, root, 1e-7);
    EXPECT_NEAR(halfway.m01, -root, 1e-7);
    EXPECT_NEAR(halfway.m11, root, 1e-7);
    EXPECT_EQ(halfway.kind, 6);
    float factors[6];
    halfway.factorize(factors);
    EXPECT_NEAR(factors[0], 1, 1e-7);
    EXPECT_NEAR(factors[1], 1, 1e-7);
    EXPECT_NEAR(factors[3], HALF_PI / 2, 1e-7);

    // Translation and scale blend linearly.
    LDAffineTransform moved(4, 0, 0, 2, 10, -10);
    // 1 + 0.25 * (4 - 1) = 1.75 and 1 + 0.25 * (2 - 1) = 1.25. The target still holds the eighth
    // turn, so kind 3 also shows that its old rotation is gone.
    LDAffineTransform::interpolate(identity, moved, 0.25f, halfway);
    EXPECT_EQ(halfway.m00, 1.75f);
    EXPECT_EQ(halfway.m11, 1.25f);
    EXPECT_EQ(halfway.m02, 2.5f);
    EXPECT_EQ(halfway.m12, -2.5f);
    EXPECT_EQ(halfway.kind, 3);
}
