#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/motion/EyeBlinkMotion.h"
#include "kinemo/util/UtSystem.h"
#include "support/LibraryTest.h"

namespace kinemo {
namespace {

unsigned int bitsOf(float value) {
    unsigned int bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

const long long START_MSEC = 10000;

// A bare model (no parameters of its own) and the user clock pinned at
// START_MSEC; the clock goes back to the wall clock afterwards.
class EyeBlinkMotionTest : public kinemo::test::LibraryTest {
protected:
    void SetUp() override {
        kinemo::test::LibraryTest::SetUp();
        model = new AKinemoModel();
        UtSystem::setUserTimeMSec(START_MSEC);
    }
    void TearDown() override {
        UtSystem::setUserTimeMSec(0);
        delete model;
        kinemo::test::LibraryTest::TearDown();
    }

    // One frame at time msec; answers the left eye's value after checking that
    // the right eye got the same bits.
    float frameAt(EyeBlinkMotion& blink, long long msec) {
        UtSystem::setUserTimeMSec(msec);
        blink.setParam(model);
        const float left = model->getParamFloat("PARAM_EYE_L_OPEN");
        EXPECT_EQ(bitsOf(model->getParamFloat("PARAM_EYE_R_OPEN")), bitsOf(left)) << "at " << msec;
        return left;
    }

    // Runs the first frame at START_MSEC and the frames up to the start of the
    // first blink: one exactly at the blink time, one a millisecond later.
    // Answers the time the closing phase began.
    long long startBlink(EyeBlinkMotion& blink, float openValue) {
        EXPECT_EQ(bitsOf(frameAt(blink, START_MSEC)), bitsOf(openValue));
        const long long blinkTime = blink.getNextBlinkTime();
        EXPECT_EQ(bitsOf(frameAt(blink, blinkTime)), bitsOf(openValue));
        EXPECT_EQ(blink.getEyeState(), EyeBlinkMotion::STATE_INTERVAL) << "a call at the blink time waits";
        EXPECT_EQ(bitsOf(frameAt(blink, blinkTime + 1)), bitsOf(openValue));
        EXPECT_EQ(blink.getEyeState(), EyeBlinkMotion::STATE_CLOSING);
        return blinkTime + 1;
    }

    AKinemoModel* model = nullptr;
};

TEST_F(EyeBlinkMotionTest, FirstFrameOpensTheEyesAndSchedulesWithinTwiceTheInterval) {
    srand48(12);
    for (int run = 0; run < 20; ++run) {
        EyeBlinkMotion blink;
        EXPECT_EQ(blink.getEyeState(), EyeBlinkMotion::STATE_FIRST);
        EXPECT_EQ(frameAt(blink, START_MSEC), 1.0f);
        EXPECT_EQ(blink.getEyeState(), EyeBlinkMotion::STATE_INTERVAL);
        EXPECT_GE(blink.getNextBlinkTime(), START_MSEC);
        EXPECT_LE(blink.getNextBlinkTime(), START_MSEC + 7999);
    }
}

// The default timeline: closing 100 ms, closed 50 ms, opening 150 ms; each phase
// change at the first frame that reaches the phase's end, the next phase timed
// from that frame. With closeIfZero false every value is negated.
TEST_F(EyeBlinkMotionTest, BlinkTimelineWithThePinnedClock) {
    struct Frame {
        long long afterPhaseStart;  // ms after the current phase began
        float value;                // written with closeIfZero true
        int state;                  // state after the frame
    };
    const Frame frames[] = {
        {50, 0.5f, EyeBlinkMotion::STATE_CLOSING},   {99, 0.00999999f, EyeBlinkMotion::STATE_CLOSING},
        {100, 0.0f, EyeBlinkMotion::STATE_CLOSED},  // closed, timed from here
        {25, 0.0f, EyeBlinkMotion::STATE_CLOSED},    {50, 0.0f, EyeBlinkMotion::STATE_OPENING},
        {75, 0.5f, EyeBlinkMotion::STATE_OPENING},   {149, 0.99333334f, EyeBlinkMotion::STATE_OPENING},
        {150, 1.0f, EyeBlinkMotion::STATE_INTERVAL},
    };
    for (bool closeIfZero : {true, false}) {
        SCOPED_TRACE(closeIfZero ? "closeIfZero" : "negated");
        EyeBlinkMotion blink;
        blink.setCloseIfZero(closeIfZero);
        const float sign = closeIfZero ? 1.0f : -1.0f;
        long long phaseStart = startBlink(blink, sign * 1.0f);
        int state = EyeBlinkMotion::STATE_CLOSING;
        for (const Frame& frame : frames) {
            const long long now = phaseStart + frame.afterPhaseStart;
            SCOPED_TRACE(frame.afterPhaseStart);
            // Bits: the closed eye is +0 or -0.
            EXPECT_EQ(bitsOf(frameAt(blink, now)), bitsOf(sign * frame.value));
            EXPECT_EQ(blink.getEyeState(), frame.state);
            if (frame.state != state) phaseStart = now;
            state = frame.state;
        }
        EXPECT_GE(blink.getNextBlinkTime(), phaseStart);
        EXPECT_LE(blink.getNextBlinkTime(), phaseStart + 7999);
    }
}

TEST_F(EyeBlinkMotionTest, WritesCreateTheEyeParametersOnAModelWithoutThem) {
    const int before = model->getModelContext()->getParamCount();
    EyeBlinkMotion blink;
    UtSystem::setUserTimeMSec(START_MSEC);
    blink.setParam(model);
    EXPECT_EQ(model->getModelContext()->getParamCount(), before + 2);
    EXPECT_EQ(model->getParamFloat("PARAM_EYE_L_OPEN"), 1.0f);
    EXPECT_EQ(model->getParamFloat("PARAM_EYE_R_OPEN"), 1.0f);
    EXPECT_EQ(model->getModelContext()->getParamCount(), before + 2);
}

TEST_F(EyeBlinkMotionTest, IntervalOfOneStartsTheBlinkAtMostOneMillisecondAhead) {
    srand48(7);
    EyeBlinkMotion blink;
    blink.setInterval(1);
    for (int draw = 0; draw < 50; ++draw) {
        const long long next = blink.calcNextBlink();
        EXPECT_GE(next, START_MSEC);
        EXPECT_LE(next, START_MSEC + 1);
    }
}

// Twice an interval of 2^30 ms or more does not fit 32 bits; the schedule still
// lies within 0 ... 2 x interval - 1 ms ahead and reaches past the interval.
TEST_F(EyeBlinkMotionTest, VeryLongIntervalsScheduleWithinTwiceTheInterval) {
    for (int interval : {1 << 30, INT_MAX}) {
        SCOPED_TRACE(interval);
        srand48(3);
        EyeBlinkMotion blink;
        blink.setInterval(interval);
        const long long span = 2LL * interval - 1;
        bool pastTheInterval = false;
        for (int draw = 0; draw < 20; ++draw) {
            const long long ahead = blink.calcNextBlink() - START_MSEC;
            EXPECT_GE(ahead, 0);
            EXPECT_LE(ahead, span);
            pastTheInterval = pastTheInterval || ahead > interval;
        }
        EXPECT_TRUE(pastTheInterval);
    }
}

// A phase length of 0 or less ends that phase at the first frame spent in it,
// even when the clock has not moved (elapsed 0 over length 0 would be NaN).
TEST_F(EyeBlinkMotionTest, PhasesWithoutLengthEndAtTheirFirstFrame) {
    struct Case {
        int closing, closed, opening;
    };
    const Case cases[] = {{0, 0, 0}, {-5, -5, -5}, {INT_MIN, 0, -1}};
    for (const Case& phases : cases) {
        SCOPED_TRACE(testing::Message() << phases.closing << " " << phases.closed << " " << phases.opening);
        EyeBlinkMotion blink;
        blink.setEyeMotion(phases.closing, phases.closed, phases.opening);
        const long long closingStart = startBlink(blink, 1.0f);
        EXPECT_EQ(frameAt(blink, closingStart), 0.0f);
        EXPECT_EQ(blink.getEyeState(), EyeBlinkMotion::STATE_CLOSED);
        EXPECT_EQ(frameAt(blink, closingStart), 0.0f);
        EXPECT_EQ(blink.getEyeState(), EyeBlinkMotion::STATE_OPENING);
        EXPECT_EQ(frameAt(blink, closingStart), 1.0f);
        EXPECT_EQ(blink.getEyeState(), EyeBlinkMotion::STATE_INTERVAL);
    }
}

// Only the phase without length is skipped; the others keep their timing.
TEST_F(EyeBlinkMotionTest, AClosedPhaseWithoutLengthKeepsTheOtherPhases) {
    EyeBlinkMotion blink;
    blink.setEyeMotion(100, 0, 150);
    const long long closingStart = startBlink(blink, 1.0f);
    EXPECT_EQ(frameAt(blink, closingStart + 100), 0.0f);
    EXPECT_EQ(frameAt(blink, closingStart + 110), 0.0f);
    EXPECT_EQ(blink.getEyeState(), EyeBlinkMotion::STATE_OPENING);
    EXPECT_EQ(frameAt(blink, closingStart + 110 + 75), 0.5f);
}

}  // namespace
}  // namespace kinemo
