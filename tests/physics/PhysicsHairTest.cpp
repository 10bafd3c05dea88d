#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/physics/PhysicsHair.h"
#include "kinemo/physics/PhysicsSrc.h"
#include "kinemo/physics/PhysicsTarget.h"
#include "kinemo/type/LDVector.h"
#include "support/LibraryTest.h"

namespace kinemo {
namespace {

unsigned int bitsOf(float value) {
    unsigned int bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

bool allFinite(PhysicsHair& hair) {
    const PhysicsPoint& root = hair.getRoot();
    const PhysicsPoint& tip = hair.getTip();
    for (float value : {root.x, root.y, root.vx, root.vy, tip.x, tip.y, tip.vx, tip.vy, hair.getAngle(),
                        hair.getAngularVelocity()}) {
        if (!std::isfinite(value)) return false;
    }
    return true;
}

// A bare model: every parameter the strands read or write is created on first use.
class PhysicsHairTest : public kinemo::test::LibraryTest {
protected:
    void SetUp() override {
        kinemo::test::LibraryTest::SetUp();
        model = new AKinemoModel();
    }
    void TearDown() override {
        delete model;
        kinemo::test::LibraryTest::TearDown();
    }

    int paramCount() { return model->getModelContext()->getParamCount(); }

    AKinemoModel* model = nullptr;
};

TEST_F(PhysicsHairTest, NewStrandsHangAtTheirLengthBelowTheRoot) {
    PhysicsHair byDefault;
    PhysicsHair given(0.3f, 0.5f, 0.1f);
    for (PhysicsHair* hair : {&byDefault, &given}) {
        EXPECT_EQ(hair->getRoot().x, 0.0f);
        EXPECT_EQ(hair->getRoot().y, 0.0f);
        EXPECT_EQ(hair->getTip().x, 0.0f);
        EXPECT_EQ(hair->getTip().y, 0.3f);
        EXPECT_EQ(hair->getTip().lastY, 0.3f);
        EXPECT_EQ(hair->getRoot().mass, 0.1f);
        EXPECT_EQ(hair->getTip().mass, 0.1f);
        EXPECT_EQ(hair->getLength(), 0.3f);
        EXPECT_EQ(hair->getAirResistance(), 0.5f);
        EXPECT_EQ(hair->getGravityAngle(), 0.0f);
        EXPECT_EQ(hair->getFirstTime(), 0);
        // atan2(0, 0.3) x -180: a negative zero.
        EXPECT_EQ(bitsOf(hair->calc_angleP1toP2()), 0x80000000u);
        EXPECT_EQ(bitsOf(hair->getLastAngle()), 0x80000000u);
        EXPECT_EQ(hair->getFixedStep(), 0.0f);
    }
    PhysicsHair longer(2.0f, 0.25f, 3.0f);
    EXPECT_EQ(longer.getTip().y, 2.0f);
    EXPECT_EQ(longer.getTip().mass, 3.0f);
}

TEST_F(PhysicsHairTest, AngleIsMeasuredWithThePiOfTheStrand) {
    PhysicsHair hair;
    hair.getTip().x = 0.3f;  // tip beside the root toward +x: a quarter turn
    hair.getTip().y = 0.0f;
    // 90.002655 = (pi / 2) x 180 / 3.1415f, not 90.
    EXPECT_EQ(hair.calc_angleP1toP2(), 90.002655f);
    hair.getTip().x = -0.3f;
    EXPECT_EQ(hair.calc_angleP1toP2(), -90.002655f);
}

// Root moved 0.05 toward +x by its source; the tip lags behind toward -x.
// Expected bits from the float and double steps worked through by hand (a
// script with float rounding after every operation).
TEST_F(PhysicsHairTest, FirstUpdateRecordsSecondUpdateStepsAndWritesTargets) {
    PhysicsHair hair;
    hair.addSrcParam(PhysicsHair::SOURCE_ANCHOR_X, "PARAM_X", 1.0f, 1.0f);
    hair.addTargetParam(PhysicsHair::TARGET_ANGLE, "PARAM_SWING", 1.0f, 1.0f);
    hair.addTargetParam(PhysicsHair::TARGET_ANGULAR_VELOCITY, "PARAM_SPEED", 1.0f, 1.0f);
    model->setParamFloat("PARAM_X", 0.05f);
    const int before = paramCount();

    hair.update(model, 1000);
    EXPECT_EQ(paramCount(), before) << "the first update runs no source or target";
    EXPECT_EQ(hair.getFirstTime(), 1000);
    EXPECT_EQ(hair.getRoot().x, 0.0f);
    EXPECT_EQ(bitsOf(hair.getLength()), 0x3e99999au);

    hair.update(model, 1017);  // 17 ms: dt 0.017f
    EXPECT_EQ(hair.getRoot().x, 0.05f);
    EXPECT_EQ(bitsOf(hair.getTip().x), 0xbd3157e1u);  // -0.0432967
    EXPECT_EQ(bitsOf(hair.getTip().y), 0x3e91fbc8u);  // 0.2851241
    EXPECT_EQ(bitsOf(hair.getTip().vx), 0xc022ffd4u);
    EXPECT_EQ(bitsOf(hair.getTip().vy), 0xbf6003a7u);
    EXPECT_EQ(bitsOf(hair.getAngle()), 0xc190f47bu);            // -18.119375 degrees
    EXPECT_EQ(bitsOf(hair.getAngularVelocity()), 0xc4853b0fu);  // -1065.8456 degrees/s
    EXPECT_EQ(model->getParamFloat("PARAM_SWING"), hair.getAngle());
    EXPECT_EQ(model->getParamFloat("PARAM_SPEED"), hair.getAngularVelocity());

    // The same time again: no step, the targets write the same values again.
    model->setParamFloat("PARAM_SWING", 99.0f);
    model->setParamFloat("PARAM_X", 0.2f);
    hair.update(model, 1017);
    EXPECT_EQ(hair.getRoot().x, 0.05f) << "no source runs without elapsed time";
    EXPECT_EQ(bitsOf(hair.getTip().x), 0xbd3157e1u);
    EXPECT_EQ(bitsOf(model->getParamFloat("PARAM_SWING")), 0xc190f47bu);

    model->setParamFloat("PARAM_X", 0.05f);
    hair.update(model, 1033);                                   // 16 ms later
    EXPECT_EQ(bitsOf(hair.getAngle()), 0xc18e7bb4u);            // -17.810402
    EXPECT_EQ(bitsOf(hair.getAngularVelocity()), 0x419a7c95u);  // 19.310831
}

TEST_F(PhysicsHairTest, AFirstUpdateAtTimeZeroCountsAsNoUpdate) {
    PhysicsHair hair;
    hair.addTargetParam(PhysicsHair::TARGET_ANGLE, "PARAM_SWING", 1.0f, 1.0f);
    const int before = paramCount();
    hair.update(model, 0);
    EXPECT_EQ(hair.getFirstTime(), 0);
    hair.update(model, 17);
    EXPECT_EQ(hair.getFirstTime(), 17);
    EXPECT_EQ(paramCount(), before) << "the second call was a first call again";
    hair.update(model, 34);
    EXPECT_EQ(paramCount(), before + 1);
}

TEST_F(PhysicsHairTest, AStrandHangingStillStaysAtRest) {
    PhysicsHair hair;
    hair.addSrcParam(PhysicsHair::SOURCE_ANCHOR_X, "PARAM_X", 1.0f, 1.0f);
    for (int frame = 0; frame <= 600; ++frame) hair.update(model, 1000 + frame * 1000 / 60);
    EXPECT_EQ(hair.getRoot().x, 0.0f);
    EXPECT_EQ(hair.getRoot().y, 0.0f);
    EXPECT_NEAR(hair.getTip().x, 0.0f, 1e-6f);
    EXPECT_NEAR(hair.getTip().y, 0.3f, 1e-6f);
    EXPECT_NEAR(hair.getAngle(), 0.0f, 1e-4f);
    EXPECT_NEAR(hair.getAngularVelocity(), 0.0f, 1e-2f);
}

TEST_F(PhysicsHairTest, SourcesAndTargetsRunFromTheLastAddedToTheFirst) {
    PhysicsHair hair;
    // Last added runs first: x = 0 + (0.6 - 0) x 0.5, then x = 0.2 (forward: 0.4).
    hair.addSrcParam(PhysicsHair::SOURCE_ANCHOR_X, "PARAM_A", 1.0f, 1.0f);
    hair.addSrcParam(PhysicsHair::SOURCE_ANCHOR_X, "PARAM_B", 1.0f, 0.5f);
    // The same with y and the gravity angle, and scales.
    hair.addSrcParam(PhysicsHair::SOURCE_ANCHOR_Y, "PARAM_A", 2.0f, 1.0f);
    hair.addSrcParam(PhysicsHair::SOURCE_ANCHOR_Y, "PARAM_B", 1.0f, 1.0f);
    hair.addSrcParam(PhysicsHair::SOURCE_GRAVITY_ANGLE, "PARAM_B", 10.0f, 0.5f);
    // The target added first writes last: PARAM_T holds 1 x angle, not 2 x angle.
    hair.addTargetParam(PhysicsHair::TARGET_ANGLE, "PARAM_T", 1.0f, 1.0f);
    hair.addTargetParam(PhysicsHair::TARGET_ANGLE, "PARAM_T", 2.0f, 1.0f);
    model->setParamFloat("PARAM_A", 0.2f);
    model->setParamFloat("PARAM_B", 0.6f);

    hair.update(model, 1000);
    hair.update(model, 1017);
    EXPECT_EQ(hair.getRoot().x, 0.2f);
    EXPECT_EQ(hair.getRoot().y, 0.4f);
    EXPECT_EQ(hair.getGravityAngle(), 3.0f);
    EXPECT_NE(hair.getAngle(), 0.0f);
    EXPECT_EQ(model->getParamFloat("PARAM_T"), hair.getAngle());
}

TEST_F(PhysicsHairTest, SourceTypesBeyondTheKnownOnesMoveTheRootX) {
    for (int type : {3, -1, 1000}) {
        PhysicsSrc source(static_cast<PhysicsHair::Src>(type), "PARAM_A", 2.0f, 1.0f);
        PhysicsHair hair;
        model->setParamFloat("PARAM_A", 0.25f);
        source.updateSrc(model, hair);
        EXPECT_EQ(hair.getRoot().x, 0.5f) << type;
        EXPECT_EQ(hair.getRoot().y, 0.0f) << type;
    }
    for (int type : {0, 2, -1}) {
        PhysicsTarget target(static_cast<PhysicsHair::Target>(type), "PARAM_T", 1.0f, 1.0f);
        PhysicsHair hair;
        hair.getTip().x = 0.3f;
        hair.getTip().y = 0.0f;
        hair.update(model, 1000);
        hair.update(model, 1017);  // the swing gives an angle and a different angular velocity
        target.updateTarget(model, hair);
        EXPECT_EQ(model->getParamFloat("PARAM_T"), hair.getAngle()) << type;
    }
}

TEST_F(PhysicsHairTest, AHalfWeightTargetMovesItsParameterHalfWay) {
    PhysicsHair hair;
    hair.addSrcParam(PhysicsHair::SOURCE_ANCHOR_X, "PARAM_X", 1.0f, 1.0f);
    hair.addTargetParam(PhysicsHair::TARGET_ANGLE, "PARAM_HALF", 2.0f, 0.5f);
    model->setParamFloat("PARAM_X", 0.05f);
    model->setParamFloat("PARAM_HALF", 10.0f);
    hair.update(model, 1000);
    hair.update(model, 1017);
    // The angle of this step is -18.119375 (0xc190f47b, as in the first update
    // test), so the goal is 2 x angle = -36.23875. Half way from 10 gives
    // -13.119375, half way again -24.679062; 10 + (goal - 10) x 0.5 gives the same
    // bits.
    ASSERT_EQ(bitsOf(hair.getAngle()), 0xc190f47bu);
    EXPECT_EQ(bitsOf(model->getParamFloat("PARAM_HALF")), 0xc151e8f6u);
    hair.update(model, 1017);  // no step: half way again toward the same goal
    EXPECT_EQ(bitsOf(model->getParamFloat("PARAM_HALF")), 0xc1c56eb8u);
}

// Inputs the plain step cannot survive. Each row drives a strand through a few
// frames at 60 per second and states where it must be afterwards.
TEST_F(PhysicsHairTest, UnusualStatesStayFiniteAndRecover) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float mass;
        float sourceScale;  // PARAM_X is 1 in frames 2 ... 4, then 0
    };
    const Case cases[] = {
        // The root flies off to 1e35: the tip's force overflows, the strand starts
        // again at rest hanging from the root, and again when the root comes back.
        {"source of 1e35", 0.1f, 1e35f},
        // inf x 1 and then inf x 0 = NaN: the root keeps its last finite place.
        {"infinite source", 0.1f, inf},
        // Every step divides the force by 0.
        {"mass 0", 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsHair hair(0.3f, 0.5f, c.mass);
        hair.addSrcParam(PhysicsHair::SOURCE_ANCHOR_X, "PARAM_X", c.sourceScale, 1.0f);
        hair.addTargetParam(PhysicsHair::TARGET_ANGLE, "PARAM_SWING", 1.0f, 1.0f);
        hair.addTargetParam(PhysicsHair::TARGET_ANGULAR_VELOCITY, "PARAM_SPEED", 1.0f, 1.0f);
        PhysicsPoint& root = hair.getRoot();
        PhysicsPoint& tip = hair.getTip();
        model->setParamFloat("PARAM_X", 0.0f);
        for (int frame = 0; frame < 120; ++frame) {
            if (frame == 2) model->setParamFloat("PARAM_X", 1.0f);
            if (frame == 5) model->setParamFloat("PARAM_X", 0.0f);
            hair.update(model, 1000 + frame * 1000 / 60);
            ASSERT_TRUE(allFinite(hair)) << "frame " << frame;
            ASSERT_TRUE(std::isfinite(model->getParamFloat("PARAM_SWING"))) << "frame " << frame;
        }
        // At rest, hanging at its length below the root.
        EXPECT_EQ(root.x, 0.0f);
        EXPECT_NEAR(tip.x, 0.0f, 1e-5f);
        EXPECT_NEAR(tip.y, 0.3f, 1e-5f);
        EXPECT_NEAR(hair.getAngle(), 0.0f, 1e-3f);
        EXPECT_NEAR(model->getParamFloat("PARAM_SPEED"), 0.0f, 0.1f);
    }
}

// Root and tip on one point far from the origin: the step's small movement
// rounds away, so the length constraint finds no direction (0 / 0). The tip stays
// where it is for the step instead of becoming NaN (and restarting below the root).
TEST_F(PhysicsHairTest, ATipOnTheRootStaysWhereItIsForTheStep) {
    PhysicsHair hair;
    hair.update(model, 1000);
    ASSERT_EQ(hair.getLength(), 0.3f);
    for (PhysicsPoint* point : {&hair.getRoot(), &hair.getTip()}) {
        point->y = point->lastY = 100000.0f;
    }
    hair.update(model, 1017);
    EXPECT_EQ(hair.getTip().x, 0.0f);
    EXPECT_EQ(hair.getTip().y, 100000.0f);
    EXPECT_EQ(hair.getTip().vx, 0.0f);
    EXPECT_EQ(hair.getTip().vy, 0.0f);
    EXPECT_TRUE(std::isfinite(hair.getAngle()));
    EXPECT_TRUE(std::isfinite(hair.getAngularVelocity()));
}

// The first bad frame of each kind, in detail.
TEST_F(PhysicsHairTest, ARunAwayStepRestartsAtRestAndABadRootTakesNoStep) {
    PhysicsHair hair;
    hair.addSrcParam(PhysicsHair::SOURCE_ANCHOR_X, "PARAM_X", 1e35f, 1.0f);
    model->setParamFloat("PARAM_X", 0.0f);
    hair.update(model, 1000);
    hair.update(model, 1017);
    model->setParamFloat("PARAM_X", 1.0f);
    hair.update(model, 1033);
    EXPECT_EQ(hair.getRoot().x, 1e35f);
    EXPECT_EQ(hair.getTip().x, 1e35f);
    EXPECT_EQ(hair.getTip().y, 0.3f);
    EXPECT_EQ(hair.getTip().vx, 0.0f);
    EXPECT_EQ(hair.getTip().vy, 0.0f);
    EXPECT_EQ(hair.getAngle(), 0.0f);
    EXPECT_EQ(hair.getAngularVelocity(), 0.0f);

    PhysicsHair still;
    still.addSrcParam(PhysicsHair::SOURCE_GRAVITY_ANGLE, "PARAM_G", 1.0f, 1.0f);
    still.addSrcParam(PhysicsHair::SOURCE_ANCHOR_Y, "PARAM_Y", std::numeric_limits<float>::infinity(), 1.0f);
    model->setParamFloat("PARAM_G", 30.0f);
    model->setParamFloat("PARAM_Y", 0.0f);  // inf x 0: NaN
    still.update(model, 1000);
    still.update(model, 1017);
    EXPECT_EQ(still.getRoot().y, 0.0f) << "the root keeps its last finite place";
    EXPECT_EQ(still.getGravityAngle(), 0.0f) << "and so does everything the sources moved";
    EXPECT_EQ(still.getTip().y, 0.3f);
    EXPECT_EQ(bitsOf(still.getAngle()), 0u);
}

// Fixed steps of 10 ms against a strand stepped by hand with the same root.
TEST_F(PhysicsHairTest, FixedStepsCarryTheRemainderAndStopAtEightAFrame) {
    PhysicsHair hair;
    hair.setFixedStep(0.01f);
    hair.addSrcParam(PhysicsHair::SOURCE_ANCHOR_X, "PARAM_X", 1.0f, 1.0f);
    hair.addTargetParam(PhysicsHair::TARGET_ANGLE, "PARAM_SWING", 1.0f, 1.0f);
    PhysicsHair byHand;
    AKinemoModel* noModel = nullptr;
    const auto stepByHand = [&](int steps) {
        for (int i = 0; i < steps; ++i) byHand.update_exe(noModel, 0.01f);
    };
    const auto expectSameTip = [&](const char* when) {
        EXPECT_EQ(bitsOf(hair.getTip().x), bitsOf(byHand.getTip().x)) << when;
        EXPECT_EQ(bitsOf(hair.getTip().y), bitsOf(byHand.getTip().y)) << when;
    };
    model->setParamFloat("PARAM_X", 0.05f);
    hair.update(model, 1000);

    hair.update(model, 1004);  // 4 ms: the source runs, no step
    EXPECT_EQ(hair.getRoot().x, 0.05f);
    EXPECT_EQ(hair.getTip().y, 0.3f);
    EXPECT_EQ(bitsOf(hair.getAngle()), 0u);
    EXPECT_EQ(hair.getAngularVelocity(), 0.0f);
    EXPECT_EQ(bitsOf(model->getParamFloat("PARAM_SWING")), 0u) << "the targets run every frame";

    hair.update(model, 1025);  // 4 + 21 ms: two steps, 5 ms carried
    byHand.getRoot().x = 0.05f;
    stepByHand(2);
    expectSameTip("two steps");
    const float angleAfterTwo = byHand.calc_angleP1toP2();
    ASSERT_EQ(bitsOf(angleAfterTwo), 0xc1924e80u);  // -18.28833
    EXPECT_EQ(hair.getAngle(), angleAfterTwo);
    // The change over the frame divided by the 2 x 10 ms stepped: -914.4165
    // (x 50, or / 0.01 / 2, give the same bits).
    EXPECT_EQ(bitsOf(hair.getAngularVelocity()), 0xc4649aa8u);
    EXPECT_EQ(model->getParamFloat("PARAM_SWING"), angleAfterTwo);

    hair.update(model, 1030);  // 5 carried + 5 ms: one step
    stepByHand(1);
    expectSameTip("the carried step");
    // From -18.28833 to -18.338211 (0xc192b4a8) in 10 ms: -4.988098.
    ASSERT_EQ(bitsOf(byHand.calc_angleP1toP2()), 0xc192b4a8u);
    EXPECT_EQ(bitsOf(hair.getAngularVelocity()), 0xc09f9e80u);

    hair.update(model, 1205);  // 175 ms: eight steps, the rest dropped
    stepByHand(8);
    expectSameTip("eight steps");
    hair.update(model, 1214);  // 9 ms: nothing carried, so no step
    expectSameTip("nothing carried");
    hair.update(model, 1100);  // back in time: no step, nothing carried
    hair.update(model, 1109);
    expectSameTip("time went back");
    hair.update(model, 1110);
    stepByHand(1);
    expectSameTip("after going back");
}

TEST_F(PhysicsHairTest, FixedStepsThatAreNoLengthMeanOneStepPerFrame) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float seconds : {0.0f, -0.01f, inf, -inf, std::numeric_limits<float>::quiet_NaN()}) {
        PhysicsHair hair;
        hair.setFixedStep(seconds);
        EXPECT_EQ(bitsOf(hair.getFixedStep()), 0u) << seconds;
    }
    PhysicsHair hair;
    hair.setFixedStep(0.004f);
    EXPECT_EQ(hair.getFixedStep(), 0.004f);
}

}  // namespace
}  // namespace kinemo
