/*
 * Feeds motion texts to the loader and compares the resulting KinemoMotion with expected settings,
 * tracks and values. Most of the format's rules sit in one table: each row holds a text and the
 * complete result, load turns the text into a motion, and expectParsed compares the two. The
 * remaining tests cover what a table row cannot show, such as very long lines, files on disk,
 * changes made after loading, numbering and the printed dump. A loaded motion belongs to the test
 * that asked for it and is deleted there.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/motion/KinemoMotion.h"
#include "kinemo/motion/Motion.h"
#include "kinemo/type/LDString.h"
#include "support/MotionFixture.h"

namespace kinemo {
namespace test {
namespace {

// One track as it should come out of the parser. A fade of -1 means that the track has none of its
// own, which is different from a fade of 0.
struct ExpectedTrack {
    std::string name;
    int type;
    std::vector<float> values;
    int fadeInMSec;
    int fadeOutMSec;
};

// Takes the track's own fades as well, because the fade lines in the table are aimed at parameter
// tracks.
ExpectedTrack paramTrack(const std::string& name, std::vector<float> values, int fadeInMSec = -1,
                         int fadeOutMSec = -1) {
    return {name, Motion::MOTION_TYPE_PARAM, values, fadeInMSec, fadeOutMSec};
}

ExpectedTrack track(int type, const std::string& name, std::vector<float> values) {
    return {name, type, values, -1, -1};
}

// Rows are filled in by position, and the four numbers after fps are all ints, so two of them
// swapped would still compile. maxLength counts values on the longest data line, not on the
// longest track, and loopDurationMSec follows from it and fps.
struct ParseCase {
    const char* what;
    std::string text;
    float fps;
    int fadeInMSec;
    int fadeOutMSec;
    int maxLength;
    int loopDurationMSec;
    std::vector<ExpectedTrack> tracks;
};

using KinemoMotionParseTest = MotionFixture;

// Compares the motion's own settings first, then the tracks in file order. Values are compared
// exactly, without a tolerance, so table values should be ones that the parser and the compiler
// turn into the same float.
void expectParsed(const ParseCase& c, KinemoMotion& motion) {
    EXPECT_EQ(motion.getFPS(), c.fps);
    EXPECT_EQ(motion.getFadeIn(), c.fadeInMSec);
    EXPECT_EQ(motion.getFadeOut(), c.fadeOutMSec);
    EXPECT_EQ(motion.getMaxLength(), c.maxLength);
    EXPECT_EQ(motion.getLoopDurationMSec(), c.loopDurationMSec);
    // A wrong count would make the loop index past the expected tracks. The assertion leaves only
    // this function, so the caller still deletes the motion.
    ASSERT_EQ(motion.getMotionCount(), static_cast<int>(c.tracks.size()));
    for (int i = 0; i < motion.getMotionCount(); ++i) {
        SCOPED_TRACE(i);
        const Motion* actual = motion.getMotion(i);
        const ExpectedTrack& expected = c.tracks[i];
        // Building the string from pointer and length also compares the stored length, not just
        // the characters up to the first terminator.
        EXPECT_EQ(std::string(actual->paramIDStr->c_str(), actual->paramIDStr->length()), expected.name);
        EXPECT_EQ(actual->motionType, expected.type);
        std::vector<float> values(actual->values.getPtr(), actual->values.getPtr() + actual->values.size());
        EXPECT_EQ(values, expected.values);
        EXPECT_EQ(actual->fadeInMSec, expected.fadeInMSec);
        EXPECT_EQ(actual->fadeOutMSec, expected.fadeOutMSec);
    }
}

// A key runs from its first letter to the '=', blanks included, so "PARAM_A = 1" makes a track
// named "PARAM_A " and "$fps =24" sets nothing. After the '=', anything that is not a number is
// skipped, which is why "1 # note 2" yields two values. A setting keeps its last number, so "x 7,
// 9" gives 9. Fade lines work before or after their track and make no track themselves.
TEST_F(KinemoMotionParseTest, MotionFilesParseByteForByte) {
    const int D = 1000;  // the motion's fades when the file sets none
    // The loop duration is maxLength x 1000 / fps with the fraction dropped: 1 frame at 30 fps
    // gives 33, 3 frames at 24 fps give 125, and 1 frame at 120 fps gives 8. Fade lines count
    // towards maxLength even when their track is missing: "FADEIN:PARAM_B=300,1,2" has three
    // numbers, so the motion lasts 100 ms although its only track has one value.
    const ParseCase cases[] = {
        {"empty buffer", "", 30.0f, D, D, 0, 0, {}},
        {"comments and blank lines only", "# a\n\n   # b\r\n\t\r", 30.0f, D, D, 0, 0, {}},
        {"fps at the lower bound is ignored",
         "$fps=5\nPARAM_A=1",
         30.0f,
         D,
         D,
         1,
         33,
         {paramTrack("PARAM_A", {1})}},
        {"fps above 120 is ignored", "$fps=121\nPARAM_A=1", 30.0f, D, D, 1, 33, {paramTrack("PARAM_A", {1})}},
        {"fps 120 is taken", "$fps=120\nPARAM_A=1", 120.0f, D, D, 1, 8, {paramTrack("PARAM_A", {1})}},
        {"a blank before '=' belongs to the setting's name",
         "$fps =24\nPARAM_A=1",
         30.0f,
         D,
         D,
         1,
         33,
         {paramTrack("PARAM_A", {1})}},
        {"negative fade-in is ignored", "$fadein=-5", 30.0f, D, D, 0, 0, {}},
        {"fade-in truncated toward zero", "$fadein=250.9", 30.0f, 250, D, 0, 0, {}},
        {"fade-out without a number is ignored", "$fadeout=", 30.0f, D, D, 0, 0, {}},
        {"the last number of a setting wins", "$fadeout=x 7, 9", 30.0f, D, 9, 0, 0, {}},
        {"a setting without '=' is ignored", "$fadein 5\n$fadeout=0", 30.0f, D, 0, 0, 0, {}},
        {"blanks, a tab and commas separate values",
         "PARAM_A=1, 2,3\t4",
         30.0f,
         D,
         D,
         4,
         133,
         {paramTrack("PARAM_A", {1, 2, 3, 4})}},
        {"a letter among the values is skipped",
         "PARAM_A=1,x,2",
         30.0f,
         D,
         D,
         2,
         66,
         {paramTrack("PARAM_A", {1, 2})}},
        {"no trailing comment: every number is a value",
         "PARAM_A=1 # note 2",
         30.0f,
         D,
         D,
         2,
         66,
         {paramTrack("PARAM_A", {1, 2})}},
        {"a blank before '=' belongs to the key",
         "PARAM_A = 1",
         30.0f,
         D,
         D,
         1,
         33,
         {paramTrack("PARAM_A ", {1})}},
        {"text before a key's first letter is skipped",
         "  12 PARAM_A=-0.5,.5",
         30.0f,
         D,
         D,
         2,
         66,
         {paramTrack("PARAM_A", {-0.5f, 0.5f})}},
        {"a data line without '=' is ignored",
         "PARAM_A 1 2\nPARAM_B=3",
         30.0f,
         D,
         D,
         1,
         33,
         {paramTrack("PARAM_B", {3})}},
        {"visibility track",
         "VISIBLE:PARTS_01=1,0",
         30.0f,
         D,
         D,
         2,
         66,
         {track(Motion::MOTION_TYPE_VISIBLE, "VISIBLE:PARTS_01", {1, 0})}},
        {"CR LF lines",
         "$fps=24\r\n$fadein=300\r\nPARAM_A=1,2,3\r\nPARAM_B=4\r\n",
         24.0f,
         300,
         D,
         3,
         125,
         {paramTrack("PARAM_A", {1, 2, 3}), paramTrack("PARAM_B", {4})}},
        {"30 fps, 10 frames",
         "PARAM_A=0,1,2,3,4,5,6,7,8,9",
         30.0f,
         D,
         D,
         10,
         333,
         {paramTrack("PARAM_A", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})}},
        {"the four-line example",
         "$fps=30\n$fadein=500\nPARAM_ANGLE_X=0,10,20,30\nFADEIN:PARAM_ANGLE_X=200",
         30.0f,
         500,
         D,
         4,
         133,
         {paramTrack("PARAM_ANGLE_X", {0, 10, 20, 30}, 200)}},
        {"a track's fade line before its track",
         "FADEIN:PARAM_A=300\nFADEOUT:PARAM_A=400.7\nPARAM_A=1",
         30.0f,
         D,
         D,
         1,
         33,
         {paramTrack("PARAM_A", {1}, 300, 400)}},
        {"fade lines for a missing track do nothing but count as data lines",
         "FADEIN:PARAM_B=300,1,2\nPARAM_A=1",
         30.0f,
         D,
         D,
         3,
         100,
         {paramTrack("PARAM_A", {1})}},
        {"a fade line without a value does nothing",
         "PARAM_A=1\nFADEIN:PARAM_A=",
         30.0f,
         D,
         D,
         1,
         33,
         {paramTrack("PARAM_A", {1})}},
        {"a fade line sets the first track of its name",
         "PARAM_A=1\nPARAM_A=2\nFADEIN:PARAM_A=5",
         30.0f,
         D,
         D,
         1,
         33,
         {paramTrack("PARAM_A", {1}, 5), paramTrack("PARAM_A", {2})}},
        {"layout tracks by prefix, kept with the text after LAYOUT:",
         "LAYOUT:XPOS=1\nLAYOUT:Y=2\nLAYOUT:ANCHOR_X=3\nLAYOUT:ANCHOR_Y=4\nLAYOUT:SCALE_X=5\nLAYOUT:SCALE_Y="
         "6",
         30.0f,
         D,
         D,
         1,
         33,
         {track(Motion::MOTION_TYPE_LAYOUT_X, "XPOS", {1}), track(Motion::MOTION_TYPE_LAYOUT_Y, "Y", {2}),
          track(Motion::MOTION_TYPE_LAYOUT_ANCHOR_X, "ANCHOR_X", {3}),
          track(Motion::MOTION_TYPE_LAYOUT_ANCHOR_Y, "ANCHOR_Y", {4}),
          track(Motion::MOTION_TYPE_LAYOUT_SCALE_X, "SCALE_X", {5}),
          track(Motion::MOTION_TYPE_LAYOUT_SCALE_Y, "SCALE_Y", {6})}},
        {"a layout name outside the six",
         "LAYOUT:ROTATE=1,2",
         30.0f,
         D,
         D,
         2,
         66,
         {track(Motion::MOTION_TYPE_LAYOUT_OTHER, "ROTATE", {1, 2})}},
        // Conversions to int clamp instead of overflowing.
        {"fade-in of 2^31 or more",
         "$fadein=3000000000\n$fadeout=99999999999",
         30.0f,
         INT_MAX,
         INT_MAX,
         0,
         0,
         {}},
        {"fade-in read as infinity", "$fadein=" + std::string(60, '9'), 30.0f, INT_MAX, D, 0, 0, {}},
        {"track fades beyond an int",
         "FADEIN:PARAM_A=99999999999\nFADEOUT:PARAM_A=-99999999999\nPARAM_A=1",
         30.0f,
         D,
         D,
         1,
         33,
         {paramTrack("PARAM_A", {1}, INT_MAX, INT_MIN)}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        KinemoMotion* motion = load(c.text);
        // Ends the whole test, so the rows after a failed load are not run.
        ASSERT_NE(motion, nullptr);
        expectParsed(c, *motion);
        delete motion;
    }
}

TEST_F(KinemoMotionParseTest, LoopDurationOfVeryLongLinesDoesNotOverflow) {
    // 2147484 frames: maxLength x 1000 passes INT_MAX, the length in ms does not.
    std::string text = "$fps=100\nPARAM_A=";
    // The smallest frame count whose product with 1000 no longer fits an int: 2147483 x 1000 =
    // 2147483000 still does. At 100 fps the division is exact, 2147484 x 10 = 21474840.
    const int frames = 2147484;
    // Two characters are added per frame. The comma left at the end of the line adds no value, so
    // the length stays equal to frames.
    text.reserve(text.size() + 2 * frames);
    for (int i = 0; i < frames; ++i) text += "0,";
    KinemoMotion* motion = load(text);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->getMaxLength(), frames);
    EXPECT_EQ(motion->getLoopDurationMSec(), 21474840);
    EXPECT_EQ(motion->getDurationMSec(), 21474840);
    delete motion;
}

TEST_F(KinemoMotionParseTest, LoadingFromAPath) {
    // The directory macro is a string literal, joined to the file name at compile time.
    KinemoMotion* motion = KinemoMotion::loadMotion(LDString(KINEMO_FIXTURES_DIR "/head_sway.kmotion"));
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->getFadeIn(), 500);
    ASSERT_EQ(motion->getMotionCount(), 1);
    EXPECT_STREQ(motion->getMotion(0)->paramIDStr->c_str(), "PARAM_ANGLE_X");
    delete motion;

    // A file that cannot be loaded gives a null pointer, not an empty motion, and leaves the
    // reason in the library's error code.
    EXPECT_EQ(KinemoMotion::loadMotion(LDString(KINEMO_FIXTURES_DIR "/no_such_file.kmotion")), nullptr);
    EXPECT_EQ(Kinemo::getError(), 1001u);
}

// The name lookup stops at the first match, so the second PARAM_A keeps -1. Fade-in and fade-out
// are stored separately: setting one leaves the other unset, and asking for an unknown name
// answers -1, just like a track without its own fade.
TEST_F(KinemoMotionParseTest, ParamFadesByNameAndTheLoopSettings) {
    KinemoMotion* motion = load("PARAM_A=1\nPARAM_B=2\nPARAM_A=3");
    motion->setParamFadeIn("PARAM_A", 100);
    motion->setParamFadeOut("PARAM_B", 200);
    motion->setParamFadeIn("PARAM_C", 300);  // no such track: nothing
    EXPECT_EQ(motion->getParamFadeIn("PARAM_A"), 100);
    EXPECT_EQ(motion->getMotion(2)->fadeInMSec, -1);  // only the first track of the name
    EXPECT_EQ(motion->getParamFadeOut("PARAM_A"), -1);
    EXPECT_EQ(motion->getParamFadeOut("PARAM_B"), 200);
    EXPECT_EQ(motion->getParamFadeIn("PARAM_C"), -1);

    EXPECT_FALSE(motion->isLoop());
    EXPECT_TRUE(motion->isLoopFadeIn());
    EXPECT_EQ(motion->getDurationMSec(), 33);
    // A looping motion reports a duration of -1, which makes its queue entry open-ended, so time
    // alone does not finish it. The length of one pass remains available from getLoopDurationMSec.
    motion->setLoop(true);
    motion->setLoopFadeIn(false);
    EXPECT_EQ(motion->getDurationMSec(), -1);
    EXPECT_EQ(motion->getLoopDurationMSec(), 33);
    EXPECT_FALSE(motion->isLoopFadeIn());
    delete motion;
}

// The difference of exactly 1 holds only while no other motion is made between the two, so a new
// one must not be created in between. A motion loaded from an empty text has a loop duration of 0,
// while one that was never loaded answers -1.
TEST_F(KinemoMotionParseTest, MotionsAreNumberedAsTheyAreMade) {
    KinemoMotion* first = load("");
    KinemoMotion* second = new KinemoMotion();
    EXPECT_EQ(second->getMotionNo(), first->getMotionNo() + 1);
    EXPECT_EQ(second->getMotionCount(), 0);
    EXPECT_EQ(second->getLoopDurationMSec(), -1);  // not loaded: no length yet
    delete first;
    delete second;
}

// The bracketed number is the full count, so the second track shows 11 but prints only 0 to 9. Its
// name appears without the LAYOUT: prefix, and the FADEIN line gets no entry because it is not a
// track.
TEST_F(KinemoMotionParseTest, DumpListsEveryTrackWithItsFirstTenValues) {
    KinemoMotion* motion = load("PARAM_A=1,-2.5\nLAYOUT:X=0,1,2,3,4,5,6,7,8,9,10\nFADEIN:PARAM_A=9");
    // Capturing has to start before dump prints. The whole output is compared, so an extra line or
    // a changed blank in dump fails the test.
    testing::internal::CaptureStdout();
    motion->dump();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "paramID[PARAM_A] [2]->  1.00 ,-2.50 ,\n"
              "paramID[X] [11]->  0.00 , 1.00 , 2.00 , 3.00 , 4.00 , 5.00 , 6.00 , 7.00 , 8.00 , 9.00 ,\n");
    delete motion;
}

}  // namespace
}  // namespace test
}  // namespace kinemo
