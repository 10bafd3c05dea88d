/*
 * Runs motions through updateParam at chosen clock times and checks the weight that reaches
 * updateParamExe and the start, end and finished state of the queue entry. In the entry tests a
 * ProbeMotion is attached to a MotionQueueEnt, updateAt sets the time and runs one update, and the
 * recorded calls and the entry's fields are compared. The first update of an available entry
 * matters most, since the start, the fade-in and the end are measured from it. The easing and
 * default tests ask the motion directly and need no entry.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "kinemo/motion/AMotion.h"
#include "kinemo/motion/MotionQueueEnt.h"
#include "support/MotionFixture.h"

namespace kinemo {
namespace test {
namespace {

// Comparing bits makes the float checks exact and tells +0 from -0, which == does not. memcpy
// reads the representation without breaking the aliasing rules, as a pointer cast would.
std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

const std::uint32_t HALF_EASED_BITS = 0x3efffcf7u;  // getEasingSine(0.5) = 0.4999768

// A motion of a chosen duration that records every updateParamExe call.
class ProbeMotion : public AMotion {
public:
    struct Call {
        long long timeMSec;
        float weight;
    };

    explicit ProbeMotion(int durationMSec) : durationMSec(durationMSec) {}

    int getDurationMSec() override { return durationMSec; }
    // The weight arrives with the fades already applied. The model is ignored, so the size of
    // calls counts the updates that got as far as writing a frame.
    void updateParamExe(AKinemoModel*, long long timeMSec, float weight, MotionQueueEnt*) override {
        calls.push_back({timeMSec, weight});
    }

    int durationMSec;
    std::vector<Call> calls;
};

class AMotionTest : public MotionFixture {
protected:
    // One update of the entry at time t.
    void updateAt(ProbeMotion& motion, MotionQueueEnt& ent, long long t) {
        at(t);
        motion.updateParam(model, &ent);
    }
    static constexpr long long T0 = START_MSEC;
};

// The expected weight is the motion's weight times both fades. At 500 of a 1000 fade-in the eased
// value is 0.4999768; a weight of 0.5 halves it, which lowers only the exponent, so 0x3efffcf7
// becomes 0x3e7ffcf7. At 4500 the fade-out has (5000 - 4500) / 1000 = 0.5 left and gives the same
// bits as the fade-in did.
TEST_F(AMotionTest, FadesCombineWithTheWeightFromOneClockReading) {
    struct Case {
        const char* what;
        int fadeInMSec;
        int fadeOutMSec;
        float weight;
        long long sinceFirstUpdate;  // of the checked update
        std::uint32_t expectedBits;
    };
    // Duration 5000: the fade-out of 1000 covers 4000 ... 5000 after the start.
    const Case cases[] = {
        {"no fades: the weight from the first update", 0, 0, 0.75f, 0, 0x3f400000u},
        {"half-way through the fade-in", 1000, 1000, 1.0f, 500, HALF_EASED_BITS},
        {"fade-in scaled by the weight", 1000, 0, 0.5f, 500, 0x3e7ffcf7u},
        {"fade-in done, fade-out not begun", 1000, 1000, 1.0f, 2500, 0x3f800000u},
        {"half-way through the fade-out", 0, 1000, 1.0f, 4500, HALF_EASED_BITS},
        {"at the end", 0, 1000, 1.0f, 5000, 0x00000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeMotion motion(5000);
        motion.setFadeIn(c.fadeInMSec);
        motion.setFadeOut(c.fadeOutMSec);
        motion.setWeight(c.weight);
        MotionQueueEnt ent;
        ent.motion = &motion;
        // Anchors the fade-in and the end at T0. Without this update the later one would be the
        // first, and would find the fade-in only just beginning.
        updateAt(motion, ent, T0);
        if (c.sinceFirstUpdate > 0) updateAt(motion, ent, T0 + c.sinceFirstUpdate);
        ASSERT_FALSE(motion.calls.empty());
        EXPECT_EQ(motion.calls.back().timeMSec, T0 + c.sinceFirstUpdate);
        EXPECT_EQ(bitsOf(motion.calls.back().weight), c.expectedBits);
        EXPECT_EQ(bitsOf(ent.lastWeight), c.expectedBits);
        EXPECT_EQ(ent.lastUpdateTimeMSec, T0 + c.sinceFirstUpdate);
    }
}

// The end is counted from the shifted start, not from the update: T0 - 2000 + 5000 = T0 + 3000. A
// duration of 0 is treated like -1.
TEST_F(AMotionTest, FirstUpdateStartsTheEntryAndSetsItsEndFromTheDuration) {
    struct Case {
        int durationMSec;
        int offsetMSec;
        long long expectedStart;
        long long expectedEnd;
    };
    const Case cases[] = {
        {5000, 0, T0, T0 + 5000},
        {5000, 2000, T0 - 2000, T0 + 3000},  // the offset places the start back and the end earlier
        {-1, 0, T0, -1},                     // no duration: open-ended
        {0, 0, T0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.durationMSec);
        SCOPED_TRACE(c.offsetMSec);
        ProbeMotion motion(c.durationMSec);
        motion.setOffsetMSec(c.offsetMSec);
        MotionQueueEnt ent;
        ent.motion = &motion;
        EXPECT_FALSE(ent.started);
        updateAt(motion, ent, T0);
        EXPECT_TRUE(ent.started);
        EXPECT_EQ(ent.startTimeMSec, c.expectedStart);
        EXPECT_EQ(ent.fadeInStartTimeMSec, T0);  // the fade-in starts at the first update all the same
        EXPECT_EQ(ent.endTimeMSec, c.expectedEnd);
    }
}

TEST_F(AMotionTest, AnEntryFinishesAtTheFirstUpdateAfterItsEnd) {
    ProbeMotion motion(5000);
    MotionQueueEnt ent;
    ent.motion = &motion;
    updateAt(motion, ent, T0);
    updateAt(motion, ent, T0 + 5000);  // exactly at the end: not yet
    EXPECT_FALSE(ent.finished);
    updateAt(motion, ent, T0 + 5001);
    EXPECT_TRUE(ent.finished);
    ASSERT_EQ(motion.calls.size(), 3u);  // the finishing update still wrote its frame
    updateAt(motion, ent, T0 + 6000);    // a finished entry is left alone
    EXPECT_EQ(motion.calls.size(), 3u);
}

// The default fade-out of 1000 is still set, but it is measured back from the end, and -1 gives it
// nothing to measure from. The default fade-in is long over by the second update.
TEST_F(AMotionTest, OpenEndedEntriesNeverFinishByTime) {
    ProbeMotion motion(-1);
    MotionQueueEnt ent;
    ent.motion = &motion;
    updateAt(motion, ent, T0);
    updateAt(motion, ent, T0 + 1000000000LL);
    EXPECT_FALSE(ent.finished);
    EXPECT_EQ(bitsOf(motion.calls.back().weight), 0x3f800000u);  // no fade-out without an end
}

// A fade-out proposes the current time plus its length as the end, and the earlier end stays. From
// T0 + 1, a length of 3000 proposes T0 + 3001 and is dropped, while 500 proposes T0 + 501 and
// wins.
TEST_F(AMotionTest, StartFadeoutOnlyBringsTheEndCloser) {
    ProbeMotion motion(5000);
    MotionQueueEnt ent;
    ent.motion = &motion;
    updateAt(motion, ent, T0);
    at(T0 + 1);
    ent.startFadeout(1000);
    EXPECT_EQ(ent.endTimeMSec, T0 + 1001);
    ent.startFadeout(3000);
    EXPECT_EQ(ent.endTimeMSec, T0 + 1001);
    ent.startFadeout(500);
    EXPECT_EQ(ent.endTimeMSec, T0 + 501);
}

// The scheduled end is T0 - 100 + 600 = T0 + 500. The first update must not replace it with start
// plus duration, T0 + 5000.
TEST_F(AMotionTest, AFadeoutScheduledBeforeTheFirstUpdateIsKept) {
    ProbeMotion motion(5000);
    MotionQueueEnt ent;
    ent.motion = &motion;
    at(T0 - 100);
    ent.startFadeout(600);
    updateAt(motion, ent, T0);
    EXPECT_EQ(ent.endTimeMSec, T0 + 500);
    EXPECT_EQ(ent.startTimeMSec, T0);
}

// Time spent unavailable does not use up the duration: the end is the late start plus the full
// 5000.
TEST_F(AMotionTest, AnUnavailableEntryIsFrozenAndStartsWhenItBecomesAvailable) {
    ProbeMotion motion(5000);
    MotionQueueEnt ent;
    ent.motion = &motion;
    ent.available = false;
    updateAt(motion, ent, T0);
    EXPECT_FALSE(ent.started);
    EXPECT_TRUE(motion.calls.empty());
    ent.available = true;
    updateAt(motion, ent, T0 + 700);
    EXPECT_EQ(ent.startTimeMSec, T0 + 700);
    EXPECT_EQ(ent.endTimeMSec, T0 + 5700);
}

// The bits pin the order of the float operations as well as the curve, since regrouping the
// formula can change the last bits.
TEST_F(AMotionTest, CubicEasingFigures) {
    struct Case {
        float time;
        float totalTime;
        float accelerateTime;
        std::uint32_t expectedBits;
    };
    const Case cases[] = {
        {0.0f, 1000.0f, 500.0f, 0x00000000u},
        {1000.0f, 1000.0f, 500.0f, 0x3f800000u},
        {-1.0f, 1000.0f, 0.0f, 0x00000000u},
        {250.0f, 1000.0f, 500.0f, 0x3e67fff5u},  // 0.22656234
        {500.0f, 1000.0f, 500.0f, 0x3efffff8u},  // 0.49999976
        {250.0f, 1000.0f, 0.0f, 0x3e7fffefu},    // 0.24999975: 0.333333 and 0.666666, not 1/3 and 2/3
        // Without a length: a step at time 0, never NaN.
        {0.0f, 0.0f, 0.0f, 0x00000000u},
        {-5.0f, 0.0f, 0.0f, 0x00000000u},
        {5.0f, 0.0f, 100.0f, 0x3f800000u},
        {-5.0f, -100.0f, 0.0f, 0x00000000u},
        {5.0f, -100.0f, 0.0f, 0x3f800000u},
    };
    ProbeMotion motion(-1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.time << " of " << c.totalTime << ", accelerate " << c.accelerateTime);
        EXPECT_EQ(bitsOf(motion.getEasing(c.time, c.totalTime, c.accelerateTime)), c.expectedBits);
    }
}

TEST_F(AMotionTest, DefaultsAndTheBaseDurations) {
    ProbeMotion probe(0);
    AMotion& motion = probe;
    EXPECT_EQ(motion.getFadeIn(), 1000);
    EXPECT_EQ(motion.getFadeOut(), 1000);
    EXPECT_EQ(motion.getWeight(), 1.0f);
    EXPECT_EQ(motion.getOffsetMSec(), 0);
    // The qualified name bypasses virtual dispatch; a plain call would reach the probe's override
    // and answer 0.
    EXPECT_EQ(motion.AMotion::getDurationMSec(), -1);
    EXPECT_EQ(motion.getLoopDurationMSec(), -1);
}

}  // namespace
}  // namespace test
}  // namespace kinemo
