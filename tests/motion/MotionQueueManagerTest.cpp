/*
 * Drives a MotionQueueManager by hand: motions are started, the clock is pinned, and the queue is
 * updated one frame at a time. An entry gets its start and end times at its first update, is
 * shortened to a fade-out when another motion is started, and is removed once it finishes. A
 * counting motion class shows how often entries are updated and when a motion is deleted, while
 * key frame motions loaded from text show the weights and values written to the model. The flag
 * passed to startMotion hands ownership of the motion to the queue, so tests keep their motion on
 * the stack exactly when they pass false.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "kinemo/motion/AMotion.h"
#include "kinemo/motion/KinemoMotion.h"
#include "kinemo/motion/MotionQueueEnt.h"
#include "kinemo/motion/MotionQueueManager.h"
#include "support/MotionFixture.h"
#include "support/TmpMemoryProbe.h"

namespace kinemo {
namespace test {
namespace {

// Copies the bits out with memcpy, which is the defined way to reinterpret a float, so that
// expectations compare exact results instead of rounded decimals.
std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

const std::uint32_t HALF_EASED_BITS = 0x3efffcf7u;       // getEasingSine(0.5) = 0.4999768
const std::uint32_t FIVE_HALF_EASED_BITS = 0x401ffe1au;  // 5 x 0.4999768

// A motion that counts the live instances of its class and how often it was
// updated; no fades of its own unless set.
class CountedMotion : public AMotion {
public:
    explicit CountedMotion(int durationMSec) : durationMSec(durationMSec) {
        ++liveCount;
        setFadeIn(0);
        setFadeOut(0);
    }
    ~CountedMotion() override { --liveCount; }

    int getDurationMSec() override { return durationMSec; }
    // Touches neither the model nor the entry, so finishing depends on the end time alone and the
    // count equals the number of entry updates.
    void updateParamExe(AKinemoModel*, long long, float, MotionQueueEnt*) override { ++updateCount; }

    int durationMSec;
    int updateCount = 0;
    // Shared by the whole class, so it must be reset before a test; it shows a deletion that could
    // not be checked through the deleted pointer.
    static int liveCount;
};

int CountedMotion::liveCount = 0;

// Gives each test an empty queue on the fixture's model and pinned clock.
class MotionQueueManagerTest : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        CountedMotion::liveCount = 0;
        queue = new MotionQueueManager();
    }
    void TearDown() override {
        // The queue goes before the fixture's own teardown because deleting it also deletes the
        // owned motions still playing.
        delete queue;
        MotionFixture::TearDown();
    }

    // One frame at START_MSEC + sinceStart.
    bool updateAt(long long sinceStart) {
        at(START_MSEC + sinceStart);
        return queue->updateParam(model);
    }

    // 100 frames of value at 10 fps: 10 s.
    static std::string longTrack(const char* name, int value) {
        // Every value ends in a comma, the last one too, and the track still counts 100 frames:
        // the first test below expects an end at 10000 ms.
        std::string text = std::string(name) + "=";
        for (int i = 0; i < 100; ++i) text += std::to_string(value) + ",";
        return text + "\n";
    }

    MotionQueueManager* queue = nullptr;
};

// Cross-fade of two key frame motions on separate parameters, so that both weights can be read
// from one frame.
TEST_F(MotionQueueManagerTest, ANewMotionFadesInWhileTheRunningOneFadesOutAndIsThenRemoved) {
    KinemoMotion* a = load("$fps=10\n$fadein=0\n$fadeout=1000\n" + longTrack("PARAM_A", 5));
    KinemoMotion* b = load("$fps=10\n$fadein=1000\n$fadeout=0\n" + longTrack("PARAM_B", 5));
    const int noA = queue->startMotion(a, true);
    // The end time is not known until this first update: 100 frames at 10 fps give 10000 ms.
    updateAt(0);
    EXPECT_EQ(queue->getMotionQueueEnt(noA)->endTimeMSec, START_MSEC + 10000);

    at(START_MSEC + 1000);
    const int noB = queue->startMotion(b, true);
    EXPECT_EQ(queue->getMotionQueueEnt(noA)->endTimeMSec, START_MSEC + 2000);  // now + A's fade-out
    updateAt(1000);                                                            // B's first update

    // Zeroed so that the weighted write starts from 0 and leaves exactly 5 x weight. At 1500 A is
    // 500 ms into its 1000 ms fade-out, and B is 500 ms into its fade-in, counted from its first
    // update at 1000.
    model->setParamFloat("PARAM_A", 0.0f);
    model->setParamFloat("PARAM_B", 0.0f);
    EXPECT_TRUE(updateAt(1500));
    EXPECT_EQ(bitsOf(queue->getMotionQueueEnt(noA)->lastWeight), HALF_EASED_BITS);
    EXPECT_EQ(bitsOf(queue->getMotionQueueEnt(noB)->lastWeight), HALF_EASED_BITS);
    EXPECT_EQ(bitsOf(param("PARAM_A")), FIVE_HALF_EASED_BITS);
    EXPECT_EQ(bitsOf(param("PARAM_B")), FIVE_HALF_EASED_BITS);

    updateAt(2000);  // A's end is now: not yet finished
    EXPECT_FALSE(queue->isFinished(noA));
    // An entry ends when the time is past its end, not equal to it. The queue then drops it, and
    // its number counts as finished while the lookup gives null.
    updateAt(2001);
    EXPECT_TRUE(queue->isFinished(noA));
    EXPECT_EQ(queue->getMotionQueueEnt(noA), nullptr);
    EXPECT_FALSE(queue->isFinished(noB));
    EXPECT_FALSE(queue->isFinished());
}

// Times belong to the entry, not to the motion. Starting the motion again at 300 shortens the
// first entry to 300 + 1000 = 1300, while the second starts at its own first update, 400, and ends
// at 10400. The updates add up to 1 + 2 = 3.
TEST_F(MotionQueueManagerTest, OneMotionInTwoEntriesPlaysTwiceIndependently) {
    CountedMotion motion(10000);
    motion.setFadeOut(1000);
    const int first = queue->startMotion(&motion, false);
    updateAt(0);
    at(START_MSEC + 300);
    const int second = queue->startMotion(&motion, false);
    EXPECT_NE(first, second);
    updateAt(400);
    EXPECT_EQ(motion.updateCount, 3);
    EXPECT_EQ(queue->getMotionQueueEnt(first)->startTimeMSec, START_MSEC);
    EXPECT_EQ(queue->getMotionQueueEnt(first)->endTimeMSec, START_MSEC + 1300);
    EXPECT_EQ(queue->getMotionQueueEnt(second)->startTimeMSec, START_MSEC + 400);
    EXPECT_EQ(queue->getMotionQueueEnt(second)->endTimeMSec, START_MSEC + 10400);
    queue->stopAllMotions();
    EXPECT_EQ(CountedMotion::liveCount, 1);  // not owned: left to the test
}

// A null motion still fades out what is running, here to 100 + 700 = 800, but adds no entry and
// returns -1. Past 800 the owned motion is deleted with its entry.
TEST_F(MotionQueueManagerTest, StartingNoMotionFadesOutEverything) {
    CountedMotion* motion = new CountedMotion(10000);
    motion->setFadeOut(700);
    const int no = queue->startMotion(motion, true);
    updateAt(0);
    at(START_MSEC + 100);
    EXPECT_EQ(queue->startMotion(nullptr, false), -1);
    EXPECT_EQ(queue->getMotionQueueEnt(no)->endTimeMSec, START_MSEC + 800);
    updateAt(801);
    EXPECT_TRUE(queue->isFinished());
    EXPECT_EQ(CountedMotion::liveCount, 0);
}

// The counter is shared by the queues, so a number identifies one entry across them and a queue
// does not find a number given out by another.
TEST_F(MotionQueueManagerTest, SerialNumbersAreConsecutiveAcrossQueues) {
    CountedMotion motion(-1);
    MotionQueueManager other;
    const int first = queue->startMotion(&motion, false);
    EXPECT_EQ(other.startMotion(&motion, false), first + 1);
    EXPECT_EQ(queue->startMotion(&motion, false), first + 2);
    EXPECT_EQ(queue->getMotionQueueEnt(first + 1), nullptr);  // it lives in the other queue
    EXPECT_NE(other.getMotionQueueEnt(first + 1), nullptr);
}

TEST_F(MotionQueueManagerTest, EmptyAndNotYetStartedQueues) {
    EXPECT_FALSE(queue->updateParam(model));
    EXPECT_TRUE(queue->isFinished());
    // An unknown number counts as finished, which lets a caller keep asking after its entry has
    // been removed.
    EXPECT_TRUE(queue->isFinished(12345));
    EXPECT_EQ(queue->getMotionQueueEnt(12345), nullptr);

    CountedMotion motion(100);
    const int no = queue->startMotion(&motion, false);
    EXPECT_FALSE(queue->isFinished());  // no first update yet
    EXPECT_FALSE(queue->isFinished(no));
    EXPECT_TRUE(updateAt(0));
    // 101 is past the end at 100, yet the motion is updated once more before removal, so the call
    // returns true and the count is 2.
    EXPECT_TRUE(updateAt(101));  // the finishing update still counts
    EXPECT_EQ(motion.updateCount, 2);
    EXPECT_TRUE(queue->isFinished());
    EXPECT_FALSE(queue->updateParam(model));
}

TEST_F(MotionQueueManagerTest, AFinishedKeyFrameMotionIsDeletedAfterWritingItsLastFrame) {
    // Taken before loading, so that the motion's own blocks are part of the comparison at the end.
    const int blocksBefore = tmpBlocksInUse();
    KinemoMotion* motion = load("$fps=10\n$fadein=0\n$fadeout=0\nPARAM_A=1,2,3");
    const int no = queue->startMotion(motion, true);
    updateAt(0);
    updateAt(299);
    EXPECT_FALSE(queue->isFinished(no));
    model->setParamFloat("PARAM_A", 0.0f);
    // At 300 the third of three frames is over, so the motion finishes itself on reaching its end,
    // without waiting for a later time. The parameter was zeroed just before, so the 3 must come
    // from this update.
    updateAt(300);
    EXPECT_EQ(param("PARAM_A"), 3.0f);
    EXPECT_TRUE(queue->isFinished(no));
    EXPECT_EQ(queue->getMotionQueueEnt(no), nullptr);
    EXPECT_EQ(tmpBlocksInUse(), blocksBefore);  // the entry and the motion are gone
}

// Ownership must outlive the entry that brought it: when the owning entry goes first, the motion
// stays alive for the other entry and is still deleted exactly once.
TEST_F(MotionQueueManagerTest, AMotionStartedTwiceIsDeletedOnceWhenItsLastEntryGoes) {
    struct Case {
        const char* what;
        bool firstOwns;
        bool secondOwns;
        bool stopByDestructor;
    };
    const Case cases[] = {
        {"both entries own it", true, true, false},
        {"only the first owns it", true, false, false},
        {"both own it, the queue is deleted", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountedMotion* motion = new CountedMotion(10000);
        motion->setFadeOut(100);
        queue->startMotion(motion, c.firstOwns);
        updateAt(0);
        at(START_MSEC + 10);
        queue->startMotion(motion, c.secondOwns);  // the first entry now ends at 110
        updateAt(200);
        EXPECT_EQ(CountedMotion::liveCount, 1);  // the first entry is gone, the motion still plays
        updateAt(300);
        // One update at 0, two at 200, where the first entry gets its finishing update, and one at
        // 300.
        EXPECT_EQ(motion->updateCount, 4);
        if (c.stopByDestructor) {
            delete queue;
            // A new queue is needed because TearDown deletes whatever the pointer holds.
            queue = new MotionQueueManager();
        } else {
            queue->stopAllMotions();
        }
        EXPECT_EQ(CountedMotion::liveCount, 0);
    }
}

// Stopping removes entries at once, without a fade-out, and leaves parameter values as they are.
// The one instance still alive is the stack motion.
TEST_F(MotionQueueManagerTest, StopAllMotionsDeletesOnlyTheOwnedMotions) {
    CountedMotion* owned = new CountedMotion(-1);
    CountedMotion kept(-1);
    queue->startMotion(owned, true);
    queue->startMotion(&kept, false);
    updateAt(0);
    model->setParamFloat("PARAM_A", 4.0f);
    queue->stopAllMotions();
    EXPECT_TRUE(queue->isFinished());
    EXPECT_EQ(CountedMotion::liveCount, 1);
    EXPECT_EQ(param("PARAM_A"), 4.0f);
    EXPECT_FALSE(queue->updateParam(model));
}

TEST_F(MotionQueueManagerTest, DebugModePrintsStartsFadeOutsAndFinishes) {
    CountedMotion first(100);
    CountedMotion second(-1);
    queue->setMotionDebugMode(true);
    testing::internal::CaptureStdout();
    // Without a fade-out, starting the second motion ends the first at once, so the update at 101
    // reports it finished.
    const int noFirst = queue->startMotion(&first, false);
    updateAt(0);
    const int noSecond = queue->startMotion(&second, false);
    updateAt(101);
    const std::string output = testing::internal::GetCapturedStdout();

    char expected[512];
    // The size printed on a start is the one before the new entry is added; the size printed on a
    // finish is the one after the removal, 2 - 1 = 1.
    std::snprintf(expected, sizeof(expected),
                  "MotionQueueManager[size: 0]->startMotion() / KNM_NEW_TMP motion (m%d)\n"
                  "MotionQueueManager[size: 1]->startMotion() / start fade out (m%d)\n"
                  "MotionQueueManager[size: 1]->startMotion() / KNM_NEW_TMP motion (m%d)\n"
                  "MotionQueueManager[size: 1]->updateParam() / finish motion (m%d)\n",
                  noFirst, noFirst, noSecond, noFirst);
    EXPECT_EQ(output, expected);
}

TEST_F(MotionQueueManagerTest, DumpListsTheMotionOfEveryEntry) {
    CountedMotion first(-1);
    CountedMotion second(-1);
    queue->startMotion(&first, false);
    queue->startMotion(&second, false);
    testing::internal::CaptureStdout();
    queue->DUMP();
    char expected[256];
    // The bracketed 2 is the number of entries, repeated on both lines, not an index. The address
    // is that of the AMotion base, hence the cast before the conversion to an integer.
    std::snprintf(expected, sizeof(expected),
                  "-- MotionQueueManager::Dump --\nMotionQueueEnt[2] :: %" PRIdPTR
                  "\nMotionQueueEnt[2] :: %" PRIdPTR "\n",
                  reinterpret_cast<intptr_t>(static_cast<AMotion*>(&first)),
                  reinterpret_cast<intptr_t>(static_cast<AMotion*>(&second)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

}  // namespace
}  // namespace test
}  // namespace kinemo
