/*
 * Tests how parameter values are turned into key form indices and blend fractions. calcPivotValue
 * first locates each parameter among its pivots, storing a lower pivot index and a fraction t, and
 * returns how many parameters lie between two pivots. calcPivotIndexies then uses that stored
 * state and the count to fill the index and fraction tables, so it has to run second. Further
 * tests cover values without a usable fraction, the table limit, the cached parameter indices and
 * the check for changed parameters.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "kinemo/param/DEF.h"
#include "kinemo/param/UtInterpolate.h"
#include "support/PivotFixture.h"

namespace kinemo {
namespace {

using test::PivotFixture;

class PivotManagerTest : public PivotFixture {};

// Compared as bits, so that even a neighbouring float fails.
TEST(DEF, GosaIsTheFloatWithBits38D1B717) {
    float gosa = DEF::GOSA;
    unsigned int bits = 0;
    memcpy(&bits, &gosa, sizeof(bits));
    EXPECT_EQ(0x38D1B717u, bits);
}

// One value and the expected outcome: pivotIndex is the lower of the two pivots around it, or the
// pivot it rests on, and betweenCount is what calcPivotValue returns.
struct LocateCase {
    float value;
    int pivotIndex;
    float t;
    int betweenCount;
    bool outOfRange;
};

// The fraction is the distance from the lower pivot over the gap: 15 gives (15 - 0) / 30 = 0.5 on
// pivot 1, and -15 gives (-15 + 30) / 30 = 0.5 on pivot 0. A value on a pivot, within the
// tolerance or clamped has t = 0 and is not counted as between.
TEST_F(PivotManagerTest, LocatesAValueAmongThreePivots) {
    ParamPivots* pivots = addPivots("PARAM_ANGLE_X", {-30.0f, 0.0f, 30.0f});
    const LocateCase cases[] = {
        {15.0f, 1, 0.5f, 1, false},       // between 0 and 30
        {0.00005f, 1, 0.0f, 0, false},    // within the tolerance of 0
        {-45.0f, 0, 0.0f, 0, true},       // below the range: clamped to -30
        {30.00009f, 2, 0.0f, 0, false},   // within the tolerance of the last pivot
        {31.0f, 2, 0.0f, 0, true},        // above the range: clamped to 30
        {-30.00009f, 0, 0.0f, 0, false},  // within the tolerance of the first pivot
        {-15.0f, 0, 0.5f, 1, false},      // between -30 and 0
    };
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.value);
        setParam("PARAM_ANGLE_X", c.value);
        // Reset for each case because calcPivotValue sets the flag but does not clear it.
        bool outOfRange = false;
        EXPECT_EQ(c.betweenCount, manager->calcPivotValue(*ctx, &outOfRange));
        EXPECT_EQ(c.pivotIndex, pivots->getCurrentPivotIndex());
        EXPECT_EQ(c.t, pivots->getCurrentT());
        EXPECT_EQ(c.outOfRange, outOfRange);
    }
}

// With one pivot there is no neighbour to slide to, so index and fraction stay 0 and the flag
// alone tells a value of 0.5 from one within the tolerance, such as 0.00005.
TEST_F(PivotManagerTest, SinglePivotFlagsEveryValueAwayFromIt) {
    ParamPivots* pivots = addPivots("P", {0.0f});
    const LocateCase cases[] = {
        {0.5f, 0, 0.0f, 0, true},
        {-0.5f, 0, 0.0f, 0, true},
        {0.00005f, 0, 0.0f, 0, false},
        {0.0f, 0, 0.0f, 0, false},
    };
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.value);
        setParam("P", c.value);
        bool outOfRange = false;
        EXPECT_EQ(0, manager->calcPivotValue(*ctx, &outOfRange));
        EXPECT_EQ(0, pivots->getCurrentPivotIndex());
        EXPECT_EQ(0.0f, pivots->getCurrentT());
        EXPECT_EQ(c.outOfRange, outOfRange);
    }
}

TEST_F(PivotManagerTest, PivotsWithoutAFractionTakeTheValueOnTheLowerPivot) {
    // A file may hold pivots that are not numbers, or so far apart that their
    // difference overflows: the fraction would be NaN, and an integer blend of it
    // (the draw order) undefined.
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        std::initializer_list<float> pivots;
        float value;
    };
    // NaN spreads through any arithmetic with it; a gap from minus infinity gives infinity /
    // infinity; and 3.0e38 + 3.0e38 exceeds the largest float, about 3.4e38, which again gives
    // infinity / infinity.
    const Case cases[] = {
        {{std::nanf(""), 5.0f}, 0.0f},
        {{-infinity, 0.0f}, -5.0f},
        {{-3.0e38f, 3.0e38f}, 2.0e38f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        startOver();
        // Limits as wide as float allows keep the context from clamping 2.0e38 before it is
        // located.
        ctx->addFloatParam(ParamID::getID("P"), c.value, -FLT_MAX, FLT_MAX);
        ParamPivots* pivots = addPivots("P", c.pivots);
        bool outOfRange = false;
        EXPECT_EQ(0, manager->calcPivotValue(*ctx, &outOfRange));
        EXPECT_EQ(0, pivots->getCurrentPivotIndex());
        EXPECT_EQ(0.0f, pivots->getCurrentT());
        EXPECT_FALSE(outOfRange);

        LDVector<int> drawOrders(nullptr);
        // One draw order per pivot. With t = 0 on pivot 0 the result must be 300, with nothing
        // mixed in from 700.
        drawOrders.push_back(300);
        drawOrders.push_back(700);
        EXPECT_EQ(300, UtInterpolate::interpolateInt(*ctx, *manager, &outOfRange, drawOrders));
    }
}

// Index -1 means that there is no pivot to use. Such a parameter is neither counted as between
// pivots nor flagged as out of range.
TEST_F(PivotManagerTest, NoPivotsGiveIndexMinusOne) {
    ParamPivots* pivots = addPivots("P", {});
    bool outOfRange = false;
    EXPECT_EQ(0, manager->calcPivotValue(*ctx, &outOfRange));
    EXPECT_EQ(-1, pivots->getCurrentPivotIndex());
    EXPECT_FALSE(outOfRange);
}

// The value 0.5 is in range, yet the flag stays set. One flag can so collect the result of several
// calls, and the caller has to start it at false.
TEST_F(PivotManagerTest, OutOfRangeFlagIsNeverCleared) {
    addPivots("P", {0.0f, 1.0f});
    setParam("P", 0.5f);
    bool outOfRange = true;
    manager->calcPivotValue(*ctx, &outOfRange);
    EXPECT_TRUE(outOfRange);
}

// Index and fraction tables after calcPivotValue and calcPivotIndexies, with
// sentinels behind the entries the tables are allowed to hold.
struct CornerTables {
    // Room for a full table, its 0xFFFF terminator and four sentinels that must survive.
    unsigned short indices[PIVOT_TABLE_SIZE + 1 + 4];
    // At most six fractions and the -1 terminator are written, so the last three entries stay at
    // 99.
    float fractions[10];

    CornerTables() {
        for (unsigned short& entry : indices) entry = 0xABCD;
        for (float& entry : fractions) entry = 99.0f;
    }
};

// A's three pivots make B's stride 3. The corners are 1, 1 + 1 = 2, 1 + 3 = 4 and 2 + 3 = 5: bit 0
// of the corner number picks A's upper pivot and bit 1 picks B's. Key forms must be stored in this
// order, with the first parameter running fastest.
TEST_F(PivotManagerTest, TwoParametersBetweenPivotsGiveFourCornersLowestBitFirst) {
    addPivots("A", {0.0f, 1.0f, 2.0f});
    addPivots("B", {0.0f, 1.0f});
    setParam("A", 1.25f);  // between pivots 1 and 2, t = 0.25
    setParam("B", 0.5f);   // between pivots 0 and 1, t = 0.5
    bool outOfRange = false;
    int count = manager->calcPivotValue(*ctx, &outOfRange);
    ASSERT_EQ(2, count);

    CornerTables tables;
    manager->calcPivotIndexies(tables.indices, tables.fractions, count);
    const unsigned short expectedIndices[] = {1, 2, 4, 5, 0xFFFF, 0xABCD};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(expectedIndices[k], tables.indices[k]) << k;
    EXPECT_EQ(0.25f, tables.fractions[0]);
    EXPECT_EQ(0.5f, tables.fractions[1]);
    EXPECT_EQ(-1.0f, tables.fractions[2]);
    EXPECT_EQ(99.0f, tables.fractions[3]);
}

// A adds its fixed index 2 and takes up no bit, so B alone doubles the table: 2 + 0 x 3 = 2 and 2
// + 1 x 3 = 5. The only fraction is B's.
TEST_F(PivotManagerTest, ParameterOnAPivotAddsTheSameIndexToEveryCorner) {
    addPivots("A", {0.0f, 1.0f, 2.0f});
    addPivots("B", {0.0f, 1.0f});
    setParam("A", 2.0f);  // on pivot 2
    setParam("B", 0.5f);
    bool outOfRange = false;
    int count = manager->calcPivotValue(*ctx, &outOfRange);
    ASSERT_EQ(1, count);

    CornerTables tables;
    manager->calcPivotIndexies(tables.indices, tables.fractions, count);
    EXPECT_EQ(2, tables.indices[0]);
    EXPECT_EQ(5, tables.indices[1]);
    EXPECT_EQ(0xFFFF, tables.indices[2]);
    EXPECT_EQ(0xABCD, tables.indices[3]);
    EXPECT_EQ(0.5f, tables.fractions[0]);
    EXPECT_EQ(-1.0f, tables.fractions[1]);
}

// Six parameters with two pivots each have strides 1, 2, 4 up to 32, so corner k is key form k and
// the 2^6 = 64 corners fill the table exactly.
TEST_F(PivotManagerTest, SixParametersBetweenPivotsFillTheWholeTableSilently) {
    addUnitParams({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    bool outOfRange = false;
    int count = manager->calcPivotValue(*ctx, &outOfRange);
    ASSERT_EQ(6, count);

    CornerTables tables;
    testing::internal::CaptureStdout();
    manager->calcPivotIndexies(tables.indices, tables.fractions, count);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    for (int k = 0; k < PIVOT_TABLE_SIZE; ++k) EXPECT_EQ(k, tables.indices[k]);
    EXPECT_EQ(0xFFFF, tables.indices[PIVOT_TABLE_SIZE]);
    EXPECT_EQ(0xABCD, tables.indices[PIVOT_TABLE_SIZE + 1]);
    EXPECT_EQ(-1.0f, tables.fractions[6]);
}

// calcPivotValue still reports 8. The limit is applied when the tables are filled, so the output
// matches the six parameter case and the terminators stay inside the arrays.
TEST_F(PivotManagerTest, MoreThanSixBetweenPivotsPrintsAndTakesTheRestOnTheirLowerPivot) {
    // Eight parameters between pivots: the seventh and eighth count as on pivot 0.
    addUnitParams({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    bool outOfRange = false;
    int count = manager->calcPivotValue(*ctx, &outOfRange);
    ASSERT_EQ(8, count);

    CornerTables tables;
    testing::internal::CaptureStdout();
    manager->calcPivotIndexies(tables.indices, tables.fractions, count);
    EXPECT_EQ(
        "=================================================\n"
        "Over the interpolation buffer size :: 256\n "
        "please enlarge Kinemo / PIVOT_TABLE_SIZE \n"
        "=================================================\n",
        testing::internal::GetCapturedStdout());
    for (int k = 0; k < PIVOT_TABLE_SIZE; ++k) EXPECT_EQ(k, tables.indices[k]);
    EXPECT_EQ(0xFFFF, tables.indices[PIVOT_TABLE_SIZE]);
    for (int k = PIVOT_TABLE_SIZE + 1; k < PIVOT_TABLE_SIZE + 5; ++k) EXPECT_EQ(0xABCD, tables.indices[k]);
    for (int j = 0; j < 6; ++j) EXPECT_EQ(0.5f, tables.fractions[j]);
    EXPECT_EQ(-1.0f, tables.fractions[6]);
    EXPECT_EQ(99.0f, tables.fractions[7]);
    // Code that walks the tables needs this limited count, since the raw 8 would stand for 256
    // corners.
    EXPECT_EQ(6, PivotManager::tableInterpolationCount(count));
}

// The index of a parameter is cached together with the context's init version. After the rebuild B
// holds 2.5 at index 0, giving 2.5 / 10 = 0.25; the old index 1 would read A's 7.5 and give 0.75.
TEST_F(PivotManagerTest, NewInitVersionLooksEveryParameterIndexUpAgain) {
    addPivots("B", {0.0f, 10.0f});
    setParam("A", 2.0f);  // index 0
    setParam("B", 5.0f);  // index 1
    bool outOfRange = false;
    manager->calcPivotValue(*ctx, &outOfRange);
    EXPECT_EQ(0.5f, manager->getParamPivots(0)->getCurrentT());

    // Rebuilding the context drops the parameters; they come back in another order.
    ctx->init();
    setParam("B", 2.5f);  // index 0 now
    setParam("A", 7.5f);  // index 1 now
    manager->calcPivotValue(*ctx, &outOfRange);
    EXPECT_EQ(0.25f, manager->getParamPivots(0)->getCurrentT());
}

// Lets an object skip its work when none of its own parameters changed; a change to OTHER must not
// trigger it.
TEST_F(PivotManagerTest, ChangeTestFollowsOnlyTheObjectsOwnParameters) {
    addPivots("MINE", {0.0f, 1.0f});
    int mine = paramIndex("MINE");
    int other = paramIndex("OTHER");
    LDVector<char>& flags = *ctx->paramUpdatedFlags;

    // While the context needs a setup every object recomputes, whatever the flags say.
    ctx->needSetup = true;
    flags[mine] = 0;
    flags[other] = 0;
    EXPECT_TRUE(manager->checkParamUpdated(*ctx));

    ctx->needSetup = false;
    EXPECT_FALSE(manager->checkParamUpdated(*ctx));
    flags[other] = 1;
    EXPECT_FALSE(manager->checkParamUpdated(*ctx));
    flags[mine] = 1;
    EXPECT_TRUE(manager->checkParamUpdated(*ctx));
}

TEST_F(PivotManagerTest, KeyFormCountIsTheProductOfPivotCounts) {
    // Without parameters the product is empty, so an object still has one key form.
    EXPECT_EQ(1, manager->calcKeyFormCount());
    addPivots("A", {0.0f, 1.0f, 2.0f});
    addPivots("B", {0.0f, 1.0f});
    EXPECT_EQ(6, manager->calcKeyFormCount());
    // A parameter without pivots gives -1, not a product of 0, so callers can tell it from a real
    // count.
    addPivots("C", {});
    EXPECT_EQ(-1, manager->calcKeyFormCount());
}

}  // namespace
}  // namespace kinemo
