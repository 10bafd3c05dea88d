#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "kinemo/id/ParamID.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/motion/KinemoMotion.h"
#include "kinemo/motion/MotionQueueEnt.h"
#include "support/MotionFixture.h"

namespace kinemo {
namespace test {
namespace {

std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

const std::uint32_t FOUR_HALF_EASED_BITS = 0x3ffffcf7u;  // 4 x getEasingSine(0.5) = 1.9999074

// Plays motions entry by entry on the fixture's model, with the clock pinned.
class KinemoMotionPlayTest : public MotionFixture {
protected:
    void TearDown() override {
        delete ent;
        delete motion;
        MotionFixture::TearDown();
    }

    // A new motion from text, in a new entry (the previous ones deleted).
    void loadMotion(const std::string& text) {
        delete ent;
        delete motion;
        motion = load(text);
        ASSERT_NE(motion, nullptr);
        ent = new MotionQueueEnt();
        ent->motion = motion;
    }

    // One update of the entry at START_MSEC + sinceStart, every parameter set to 0
    // first so that a weight of 1 writes the frame's value exactly.
    void playAt(long long sinceStart, bool fromZero = true) {
        if (fromZero) {
            ModelContext* context = model->getModelContext();
            for (int i = 0; i < context->getParamCount(); ++i) context->setParamFloat(i, 0.0f);
        }
        at(START_MSEC + sinceStart);
        motion->updateParam(model, ent);
    }

    KinemoMotion* motion = nullptr;  // owned
    MotionQueueEnt* ent = nullptr;   // owned, does not own the motion
};

TEST_F(KinemoMotionPlayTest, ATimePlaysAFrameAndAFraction) {
    loadMotion("$fadein=0\n$fadeout=0\nPARAM_A=0,3,6,9");
    struct Case {
        long long sinceStart;
        std::uint32_t expectedBits;
    };
    const Case cases[] = {
        {0, 0x00000000u},    // frame 0
        {10, 0x3f666667u},   // 0.3 of the way from 0 to 3: 0.90000004
        {50, 0x40900000u},   // 1.5 frames at 30 fps: 4.5
        {100, 0x41100000u},  // frame 3, the last: 9
        {133, 0x41100000u},  // 3.99 frames: the last frame has nothing to slide to
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sinceStart);
        playAt(c.sinceStart);
        EXPECT_EQ(bitsOf(param("PARAM_A")), c.expectedBits);
        EXPECT_FALSE(ent->finished);
    }
}

TEST_F(KinemoMotionPlayTest, AStepAboveFortyPercentOfTheRangeJumpsInsteadOfSliding) {
    // Half-way between two frames; PARAM_A spans 20 (steps above 8 jump), PARAM_WIDE 2000.
    struct Case {
        const char* track;
        float expected;
    };
    const Case cases[] = {
        {"PARAM_A=0,9", 0.0f}, {"PARAM_A=9,0", 9.0f},    {"PARAM_A=0,8", 4.0f},
        {"PARAM_A=8,0", 4.0f}, {"PARAM_WIDE=0,9", 4.5f}, {"PARAM_A=-4,3", -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        loadMotion(std::string("$fps=10\n$fadein=0\n$fadeout=0\n") + c.track);
        playAt(0);
        playAt(50);
        const std::string name(c.track, std::strchr(c.track, '=') - c.track);
        EXPECT_EQ(param(name.c_str()), c.expected);
    }
}

TEST_F(KinemoMotionPlayTest, ShortTracksHoldTheirLastValueAndVisibilityIsWrittenAsIs) {
    loadMotion("$fps=10\n$fadein=0\n$fadeout=0\nPARAM_A=2,4\nPARAM_B=0,0,0,0,5\nVISIBLE:PARTS_01=1,0,1");
    motion->setWeight(0.5f);
    struct Case {
        long long sinceStart;
        float a;        // weighted: half of the frame's value
        float visible;  // the frame's own value, no weight, no sliding
    };
    const Case cases[] = {{0, 1.0f, 1.0f}, {50, 1.5f, 1.0f}, {150, 2.0f, 0.0f}, {350, 2.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sinceStart);
        playAt(c.sinceStart);
        EXPECT_EQ(param("PARAM_A"), c.a);
        EXPECT_EQ(param("VISIBLE:PARTS_01"), c.visible);
    }
}

TEST_F(KinemoMotionPlayTest, TrackFadesReplaceTheMotionsAndKeepItsSmoothFadeOut) {
    // 50 frames at 10 fps: 5000 ms; the motion fades out over 4000 ... 5000.
    std::string values;
    for (int i = 0; i < 50; ++i) values += "4,";
    loadMotion("$fps=10\n$fadein=0\n$fadeout=1000\nPARAM_A=" + values + "\nPARAM_B=" + values +
               "\nPARAM_WIDE=" + values + "\nFADEIN:PARAM_A=300\nFADEOUT:PARAM_WIDE=0");
    playAt(0);
    playAt(150);  // half-way through PARAM_A's own fade-in; the motion has none
    EXPECT_EQ(bitsOf(param("PARAM_A")), FOUR_HALF_EASED_BITS);
    EXPECT_EQ(param("PARAM_B"), 4.0f);
    EXPECT_EQ(param("PARAM_WIDE"), 4.0f);

    playAt(4500);                                               // half-way through the motion's fade-out
    EXPECT_EQ(bitsOf(param("PARAM_A")), FOUR_HALF_EASED_BITS);  // faded out smoothly, not cut off
    EXPECT_EQ(bitsOf(param("PARAM_B")), FOUR_HALF_EASED_BITS);
    EXPECT_EQ(param("PARAM_WIDE"), 4.0f);  // its own fade-out of 0: none

    motion->setWeight(0.5f);  // the weight field applies on the track-fade path too
    playAt(4500);
    EXPECT_EQ(bitsOf(param("PARAM_A")), 0x3f7ffcf7u);
    EXPECT_EQ(param("PARAM_WIDE"), 2.0f);
}

TEST_F(KinemoMotionPlayTest, ANonLoopingMotionFinishesAtTheUpdatePastItsLastFrameAfterWritingIt) {
    loadMotion("$fps=10\n$fadein=0\n$fadeout=0\nPARAM_A=1,2,3");
    playAt(0);
    EXPECT_EQ(ent->endTimeMSec, START_MSEC + 300);
    playAt(199);
    EXPECT_EQ(bitsOf(param("PARAM_A")), 0x403f5c29u);  // 2.99
    playAt(299);
    EXPECT_EQ(param("PARAM_A"), 3.0f);  // the last frame, before the end
    EXPECT_FALSE(ent->finished);
    playAt(300);
    EXPECT_EQ(param("PARAM_A"), 3.0f);
    EXPECT_TRUE(ent->finished);
    EXPECT_EQ(motion->getLastWeight(), 1.0f);
}

TEST_F(KinemoMotionPlayTest, LoopingRestartsThePassWithOrWithoutTheFadeIn) {
    struct Case {
        bool loopFadeIn;
        long long fadeInStartSinceStart;
        std::uint32_t weightBits;  // at 350: fade-in from the new pass (50 ms) or from the first (350 ms)
        std::uint32_t valueBits;
    };
    const Case cases[] = {
        {true, 300, 0x3bc9b3ceu, 0x3c1746dau},  // 0.0061554676 x 1.5 = 0.009233201
        {false, 0, 0x3e8bc562u, 0x3ed1a813u},   // 0.27299029 x 1.5 = 0.40948543
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loopFadeIn);
        loadMotion("$fps=10\n$fadein=1000\n$fadeout=0\nPARAM_A=1,2,3");
        motion->setLoop(true);
        motion->setLoopFadeIn(c.loopFadeIn);
        EXPECT_EQ(motion->getDurationMSec(), -1);
        playAt(0);
        EXPECT_EQ(ent->endTimeMSec, -1);
        playAt(300);  // past the last frame: written, then a new pass
        // The fade-in's weight at 300 ms, 0.20609614, times the last frame's 3,
        // written over 0: 0.6182884.
        EXPECT_EQ(bitsOf(motion->getLastWeight()), 0x3e530adeu);
        EXPECT_EQ(bitsOf(param("PARAM_A")), 0x3f1e4826u);
        EXPECT_FALSE(ent->finished);
        EXPECT_EQ(ent->startTimeMSec, START_MSEC + 300);
        EXPECT_EQ(ent->fadeInStartTimeMSec, START_MSEC + c.fadeInStartSinceStart);
        playAt(350);
        EXPECT_EQ(bitsOf(ent->lastWeight), c.weightBits);
        EXPECT_EQ(bitsOf(param("PARAM_A")), c.valueBits);  // 1.5, half way from frame 0 to 1, x weight
    }
}

TEST_F(KinemoMotionPlayTest, AnElapsedTimeBeyondAnyFrameNumberPlaysTheLastFrame) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        loadMotion("$fps=120\n$fadein=0\n$fadeout=0\nPARAM_A=1,2,3");
        motion->setLoop(loop);
        playAt(0);
        playAt(LLONG_MAX - START_MSEC);  // about 1.1e21 frames
        EXPECT_EQ(param("PARAM_A"), 3.0f);
        EXPECT_EQ(ent->finished, !loop);
        if (loop) {
            EXPECT_EQ(ent->startTimeMSec, LLONG_MAX);
        }
    }
}

TEST_F(KinemoMotionPlayTest, TracksFindTheirParameterAgainAfterTheModelIsReinitialised) {
    loadMotion("$fadein=0\n$fadeout=0\nPARAM_NEW=5");
    model->init();  // the first init keeps the fixture's three parameters
    playAt(0);
    EXPECT_EQ(model->getModelContext()->getParamCount(), 4);  // created after them
    EXPECT_EQ(param("PARAM_NEW"), 5.0f);

    model->init();  // empties the parameter lists: the cached index 3 is stale
    ASSERT_EQ(model->getModelContext()->getParamCount(), 0);
    playAt(10);
    ASSERT_EQ(model->getModelContext()->getParamCount(), 1);
    EXPECT_EQ(param("PARAM_NEW"), 5.0f);
}

TEST_F(KinemoMotionPlayTest, TracksFindTheirParameterInAModelMadeWhereADeletedOneWas) {
    loadMotion("$fadein=0\n$fadeout=0\nPARAM_NEW=5");
    playAt(0);  // caches index 3 for this model at init version -1
    AKinemoModel* deleted = model;
    delete model;
    model = new AKinemoModel();  // the temporary memory hands the freed block out again
    if (model != deleted) GTEST_SKIP() << "the new model did not reuse the deleted one's block";
    ASSERT_EQ(model->getModelContext()->getParamCount(), 0);
    playAt(10);
    ASSERT_EQ(model->getModelContext()->getParamCount(), 1);
    EXPECT_EQ(param("PARAM_NEW"), 5.0f);
}

TEST_F(KinemoMotionPlayTest, OneMotionPlaysOnTwoModels) {
    loadMotion("$fadein=0\n$fadeout=0\nPARAM_B=5");
    AKinemoModel other;
    other.getModelContext()->addFloatParam(ParamID::getID("PARAM_B"), 0.0f, -1.0f, 1.0f);
    MotionQueueEnt otherEnt;
    otherEnt.motion = motion;
    playAt(0);
    motion->updateParam(&other, &otherEnt);
    playAt(10);
    motion->updateParam(&other, &otherEnt);
    EXPECT_EQ(param("PARAM_B"), 5.0f);
    EXPECT_EQ(other.getParamFloat("PARAM_B"), 1.0f);  // clamped to that model's limits
}

TEST_F(KinemoMotionPlayTest, AMotionWithoutTracksFinishesAtItsFirstUpdate) {
    loadMotion("# nothing\n");
    playAt(0);
    EXPECT_TRUE(ent->finished);
}

}  // namespace
}  // namespace test
}  // namespace kinemo
