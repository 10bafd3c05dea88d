/*
 * Checks the renderer from the outside, by its exit code, its printed text and the files it
 * leaves. Each test takes a fresh folder, writes a small puppet into it, runs the program there
 * through runTool and reads the frames back as pixels. The puppet and other inputs have to be in
 * place before the run, because the arguments name them relative to that folder. Movement is
 * measured as the mean x of dark pixels or as a count of them, so those checks hold a margin in
 * pixels, while repeated runs are compared exactly.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/RenderFixture.h"
#include "tools/ToolRun.h"

namespace {

using kinemo::test::filesIn;
using kinemo::test::freshFolder;
using kinemo::test::noseCentreX;
using kinemo::test::Picture;
using kinemo::test::readBytes;
using kinemo::test::readPicture;
using kinemo::test::runTool;
using kinemo::test::ToolResult;
using kinemo::test::writeBlinkHairPuppet;
using kinemo::test::writeFacePuppet;
using kinemo::test::writeText;

// Frames drawn by llvmpipe on another machine may round edges differently:
// every channel of every pixel must lie within this of the committed frames.
const int CHANNEL_TOLERANCE = 8;

// The face turned from -30 to 30 in three frames of 96 x 96 pixels.
std::vector<std::string> turnArguments(const std::string& outDir) {
    // The paths stay relative so that the printed text, which repeats the model's name and the
    // output folder, is the same wherever the test folder lies. Three frames over -30:30 give the
    // angles -30, 0 and 30, both ends included.
    return {"face.kmodel", "--texture", "0=face.png", "--premultiply", "--frames", "3",
            "--fps",       "10",        "--size",     "96x96",         "--param",  "PARAM_ANGLE_X=-30:30",
            "--out",       outDir,      "--gif"};
}

// Returns the worst difference over all channels, alpha included. Pictures of unlike size give
// 256, one more than two bytes can differ by (255), so they can't pass as being within a
// tolerance.
int largestChannelDifference(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return 256;
    int largest = 0;
    // The bytes are widened to int before the subtraction, so 10 - 200 is -190 and its absolute
    // value 190, with no wrapping round.
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        largest = std::max(largest, std::abs(a.pixels[i] - b.pixels[i]));
    return largest;
}

// Covers one run in three ways: the printed text and file list exactly, the pixels against the
// committed frames within the tolerance, and the nose's position. A second run then has to give
// the same bytes.
TEST(KinemoRender, FramesMatchTheCommittedFramesAndRepeatExactly) {
    const std::filesystem::path folder = freshFolder("turn");
    writeFacePuppet(folder);
    ToolResult first = runTool(KINEMO_RENDER_PATH, turnArguments("first"), folder);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The whole of standard output is compared, so an added line or a changed word in the
    // program's messages has to be carried over here.
    EXPECT_EQ(
        first.out,
        "kinemo-render: face.kmodel, 3 frames of 96 x 96 pixels at 10 frames per second\n"
        "kinemo-render: alpha premultiplied: textures premultiplied at load (--premultiply)\n"
        "kinemo-render: wrote frame_0000.png ... frame_0002.png, sheet.png and animation.gif in first\n");
    // The comparison covers order as well as names: it relies on filesIn giving the names sorted,
    // and it fails on any stray file.
    EXPECT_EQ(filesIn(folder / "first"),
              (std::vector<std::string>{"animation.gif", "frame_0000.png", "frame_0001.png", "frame_0002.png",
                                        "sheet.png"}));
    const char* const committed[] = {"face_turn_0.png", "face_turn_1.png", "face_turn_2.png"};
    for (int k = 0; k < 3; ++k) {
        const std::string frame = "frame_000" + std::to_string(k) + ".png";
        EXPECT_LE(
            largestChannelDifference(readPicture(folder / "first" / frame),
                                     readPicture(std::string(KINEMO_FIXTURES_DIR "/render/") + committed[k])),
            CHANNEL_TOLERANCE)
            << frame;
    }
    // The head turns from left to right: the nose moves by 30 of the canvas's
    // 512 units each way, 5.6 pixels.
    const double noseLeft = noseCentreX(readPicture(folder / "first/frame_0000.png"));
    const double noseMiddle = noseCentreX(readPicture(folder / "first/frame_0001.png"));
    const double noseRight = noseCentreX(readPicture(folder / "first/frame_0002.png"));
    // The canvas middle falls at 96 / 2 = 48 pixels, and 30 units become 30 * 96 / 512 = 5.6. The
    // margin of 1.5 is well below that shift, so a head that doesn't turn, or turns the wrong way,
    // fails.
    EXPECT_NEAR(noseMiddle, 48.0, 1.5);
    EXPECT_NEAR(noseLeft, noseMiddle - 5.6, 1.5);
    EXPECT_NEAR(noseRight, noseMiddle + 5.6, 1.5);

    // Only the output folder differs from the first run. Here there is no tolerance: both runs use
    // the same machine, so the PNG files, the sheet and the GIF must agree byte for byte, which
    // rules out anything in them that depends on the time of the run.
    ToolResult second = runTool(KINEMO_RENDER_PATH, turnArguments("second"), folder);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    for (const std::string& name : filesIn(folder / "first")) {
        EXPECT_EQ(readBytes(folder / "first" / name), readBytes(folder / "second" / name)) << name;
    }
}

// Plays two motions twice, once straight through and once with --loop, and follows the nose to see
// which motion is acting in a given frame.
TEST(KinemoRender, MotionsPlayInOrderOnThePinnedClock) {
    const std::filesystem::path folder = freshFolder("motions");
    writeFacePuppet(folder);
    std::filesystem::copy_file(KINEMO_FIXTURES_DIR "/head_sway.kmotion", folder / "sway.kmotion");
    // Five values at 10 per second last 0.5 s. With both fades at 0 the head is at the full 30
    // from the motion's first frame, so the nose can be expected at its full shift.
    writeText(folder / "right.kmotion", "$fps=10\n$fadein=0\n$fadeout=0\nPARAM_ANGLE_X=30,30,30,30,30\n");
    // 4 s at 10 frames per second: the sway (1.3 s), then 0.5 s turned right.
    std::vector<std::string> arguments = {
        "face.kmodel", "--texture", "0=face.png", "--premultiply", "--frames", "40",           "--fps", "10",
        "--size",      "96x96",     "--motion",   "sway.kmotion",  "--motion", "right.kmotion"};
    // One pass takes 1.3 + 0.5 = 1.8 s, which is 18 of the 40 frames. The rest show what happens
    // after the last motion ends, the only stretch where the two runs should differ.
    std::vector<std::string> once = arguments, looping = arguments;
    once.insert(once.end(), {"--out", "once"});
    looping.insert(looping.end(), {"--out", "looping", "--loop"});
    ToolResult played = runTool(KINEMO_RENDER_PATH, once, folder);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    // The line break right after "in order" matters: the looping run prints ", looping" there, so
    // this search would not match its message.
    EXPECT_NE(played.out.find("kinemo-render: 2 motions in order\n"), std::string::npos) << played.out;
    ToolResult loopedRun = runTool(KINEMO_RENDER_PATH, looping, folder);
    ASSERT_EQ(loopedRun.exitCode, 0) << loopedRun.err;
    EXPECT_NE(loopedRun.out.find("kinemo-render: 2 motions in order, looping\n"), std::string::npos);

    // Gives the nose's x in frame k of the named run. The run's name and the file name are joined
    // as strings first, because name begins with a slash: as a path of its own it would count as
    // absolute and replace folder.
    auto nose = [&folder](const char* run, int k) {
        char name[32];
        std::snprintf(name, sizeof(name), "/frame_%04d.png", k);
        return noseCentreX(readPicture(folder / (std::string(run) + name)));
    };
    const double middle = nose("once", 0);
    EXPECT_NEAR(middle, 48.0, 1.5);
    // The sway: right at 0.3 s (30, fading in), left at 0.9 s (-30).
    EXPECT_GT(nose("once", 3), middle + 2.0);
    // The full shift is 5.6 pixels. The left swing must reach most of it, while the right swing
    // above is asked for only 2 because it is still fading in.
    EXPECT_LT(nose("once", 9), middle - 4.0);
    // Then the second motion turns the head right, and without looping it stays there.
    EXPECT_NEAR(nose("once", 17), middle + 5.6, 1.5);
    // Frame 17 is the last one inside the second motion (1.7 s of 1.8 s); frame 39 comes two
    // seconds after its end and must still show the same pose.
    EXPECT_NEAR(nose("once", 39), middle + 5.6, 1.5);
    // Looping, the sway comes again: somewhere after the first pass the head is left.
    bool leftAgain = false;
    // The second pass starts at about frame 18, so its left swing is due near frame 18 + 9 = 27.
    // Searching the whole range avoids pinning that frame, and once one is found no more pictures
    // are read.
    for (int k = 20; k < 40; ++k) leftAgain = leftAgain || nose("looping", k) < middle - 4.0;
    EXPECT_TRUE(leftAgain);
}

// Finds the frames in which the eye is shut and checks that they are neither absent nor too many,
// and that the same seed gives the same ones again.
TEST(KinemoRender, BlinkingShutsTheEyeAtSeededTimes) {
    const std::filesystem::path folder = freshFolder("blink");
    writeBlinkHairPuppet(folder);
    // Renders 12 s with the given seed into out and returns the numbers of the frames with a shut
    // eye, in rising order.
    auto closedFrames = [&folder](const std::string& seed, const std::string& out) {
        ToolResult rendered = runTool(KINEMO_RENDER_PATH,
                                      {"blink_hair.kmodel", "--texture", "0=ink.png", "--frames", "120",
                                       "--fps", "10", "--size", "20x20", "--blink", seed, "--out", out},
                                      folder);
        // This has to be an EXPECT: googletest's ASSERT macros return without a value, which a
        // lambda that returns a vector can't do.
        EXPECT_EQ(rendered.exitCode, 0) << rendered.err;
        EXPECT_NE(rendered.out.find("kinemo-render: eyes blink (seed " + seed + ")"), std::string::npos);
        std::vector<int> closed;
        // At 20 pixels for 100 units the eye's square from 10 to 40 covers pixels 2 to 7 both
        // ways, 36 in all. The limit of 6 is a single row of that width, so a half-shut eye still
        // counts as open.
        for (int k = 0; k < 120; ++k) {
            char name[32];
            std::snprintf(name, sizeof(name), "/frame_%04d.png", k);
            // The open eye is 6 x 6 dark pixels; shut, at most a line.
            if (kinemo::test::darkPixelsIn(readPicture(folder / (out + name)), 0.1, 0.1, 0.4, 0.4) <= 6) {
                closed.push_back(k);
            }
        }
        return closed;
    };
    const std::vector<int> first = closedFrames("7", "first");
    // In 12 s the eyes blink at least once (every 0 ... 8 s) and stay open most of the time.
    EXPECT_GE(first.size(), 1u);
    // 24 frames are a fifth of the 120, so an eye that stays shut fails here, just as one that
    // never shuts fails above.
    EXPECT_LE(first.size(), 24u);
    // The list must match frame for frame, so the blink times may depend on the seed and the frame
    // clock but not on when the program runs.
    EXPECT_EQ(closedFrames("7", "again"), first);
}

// Renders the same head turn with and without hair strands, so that any movement of the bar can be
// put down to the strand simulation.
TEST(KinemoRender, HairSwingsWhenTheHeadTurns) {
    const std::filesystem::path folder = freshFolder("hair");
    writeBlinkHairPuppet(folder);
    // The strand takes its push from PARAM_ANGLE_X and writes its angle to PARAM_HAIR, the
    // parameter that turns the puppet's bar. Nothing in this puppet is keyed on PARAM_ANGLE_X
    // itself, so this file is the only link between the head and the bar.
    writeText(folder / "hair.json", R"({"strands": [{"length": 0.3, "airResistance": 0.5, "mass": 0.1,
        "sources": [{"kind": "x", "parameter": "PARAM_ANGLE_X", "scale": 0.01, "weight": 1}],
        "targets": [{"kind": "angle", "parameter": "PARAM_HAIR", "scale": 1, "weight": 1}]}]})");
    // A quick turn in the first half second, then stillness.
    const std::vector<std::string> common = {"blink_hair.kmodel",
                                             "--texture",
                                             "0=ink.png",
                                             "--frames",
                                             "30",
                                             "--fps",
                                             "30",
                                             "--size",
                                             "50x50",
                                             "--param",
                                             "PARAM_ANGLE_X=-30:30"};
    // In both runs the angle sweeps over all 30 frames, about 60 / 29 = 2.1 a frame; they differ
    // only in --hair and the output folder.
    std::vector<std::string> withHair = common, without = common;
    withHair.insert(withHair.end(), {"--hair", "hair.json", "--out", "hair"});
    without.insert(without.end(), {"--out", "still"});
    ToolResult swung = runTool(KINEMO_RENDER_PATH, withHair, folder);
    ASSERT_EQ(swung.exitCode, 0) << swung.err;
    EXPECT_NE(swung.out.find("kinemo-render: 1 hair strand from hair.json"), std::string::npos) << swung.out;
    ASSERT_EQ(runTool(KINEMO_RENDER_PATH, without, folder).exitCode, 0);
    // The starting values lie far outside any picture, so the first frame replaces both the lowest
    // and the highest.
    double lowest = 1e9, highest = -1e9, stillLowest = 1e9, stillHighest = -1e9;
    for (int k = 0; k < 30; ++k) {
        char name[32];
        std::snprintf(name, sizeof(name), "/frame_%04d.png", k);
        // The rectangle starts at 0.45 of the width, pixel 22 of 50, to leave out the eye, which
        // ends at 0.4 (pixel 20). Its dark pixels would otherwise pull the mean and hide part of
        // the swing.
        const double x = kinemo::test::darkCentreXIn(readPicture(folder / ("hair" + std::string(name))), 0.45,
                                                     0.1, 1.0, 0.6);
        const double stillX = kinemo::test::darkCentreXIn(readPicture(folder / ("still" + std::string(name))),
                                                          0.45, 0.1, 1.0, 0.6);
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
        stillLowest = std::min(stillLowest, stillX);
        stillHighest = std::max(stillHighest, stillX);
    }
    EXPECT_GT(highest - lowest, 2.0);
    // Exact equality of doubles is sound here: a bar that doesn't move gives the same pixels, and
    // so the same sum and count, in every frame.
    EXPECT_EQ(stillHighest, stillLowest);
}

// Compares the sheet's cells with the frame files pixel by pixel, then opens the GIF and checks
// its size, frame count and delay.
TEST(KinemoRender, ContactSheetAndGifHoldEveryFrameInOrder) {
    const std::filesystem::path folder = freshFolder("sheet");
    writeFacePuppet(folder);
    ToolResult rendered = runTool(KINEMO_RENDER_PATH,
                                  {"face.kmodel", "--texture", "0=face.png", "--frames", "5", "--size",
                                   "40x30", "--param", "PARAM_ANGLE_X=-30:30", "--out", "out", "--gif"},
                                  folder);
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
    // Frames 40 pixels wide keep their size; 3 cells a row, 4 pixels apart.
    const Picture sheet = readPicture(folder / "out/sheet.png");
    // This makes 136 x 72 pixels: each cell brings its own gap after it, and the leading 4 is the
    // gap at the left and top edges.
    ASSERT_EQ(sheet.width, 4 + 3 * (40 + 4));
    ASSERT_EQ(sheet.height, 4 + 2 * (30 + 4));
    for (int k = 0; k < 5; ++k) {
        const Picture frame = readPicture(folder / ("out/frame_000" + std::to_string(k) + ".png"));
        // Cells fill row by row, 40 + 4 pixels across and 30 + 4 down. Frame 4, for example, sits
        // in column 1 of row 1, at left 48 and top 38.
        const int left = 4 + (k % 3) * 44, top = 4 + (k / 3) * 34;
        // Mismatches are counted and checked once per cell, so a misplaced frame gives one failure
        // instead of up to 4800.
        int mismatches = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                for (int c = 0; c < 4; ++c) {
                    mismatches += frame.pixels[(y * 40 + x) * 4 + c] !=
                                  sheet.pixels[((std::size_t)(top + y) * sheet.width + left + x) * 4 + c];
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << "cell " << k;
    }
    // The sixth cell is ground.
    EXPECT_EQ(sheet.pixels[((std::size_t)(4 + 34 + 10) * sheet.width + 4 + 2 * 44 + 10) * 4], 64);

    int error = 0;
    GifFileType* gif = DGifOpenFileName((folder / "out/animation.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    // The file has to be read in full first: opening it reads only the screen's size, while the
    // image count and the saved extension blocks used below are filled in by DGifSlurp.
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 40);
    EXPECT_EQ(gif->SHeight, 30);
    EXPECT_EQ(gif->ImageCount, 5);
    GraphicsControlBlock control;
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, 0, &control), GIF_OK);
    // GIF delays are whole hundredths of a second, so 100 / 30 = 3.3 is stored as 3. No --fps is
    // passed, which makes this a check of the default rate too.
    EXPECT_EQ(control.DelayTime, 3);  // 30 frames per second
    DGifCloseFile(gif, &error);
}

// Renders one frame with the texture taken as it is and one with it premultiplied, and checks both
// the printed alpha mode and the effect on the pixels.
TEST(KinemoRender, AlphaModeIsPrintedAndPremultiplyChangesTheEdges) {
    const std::filesystem::path folder = freshFolder("alpha");
    writeFacePuppet(folder);
    const std::vector<std::string> common = {"face.kmodel", "--texture", "0=face.png", "--frames",
                                             "1",           "--size",    "64x64"};
    // The runs differ only in --premultiply and the output folder. The texture file holds straight
    // alpha, so an edge pixel of red 200 at alpha 128 should add about 100 to the picture; taken
    // as premultiplied already, it adds the full 200.
    std::vector<std::string> straight = common, premultiplied = common;
    straight.insert(straight.end(), {"--out", "model"});
    premultiplied.insert(premultiplied.end(), {"--out", "premultiplied", "--premultiply"});
    ToolResult asModel = runTool(KINEMO_RENDER_PATH, straight, folder);
    ToolResult asPremultiplied = runTool(KINEMO_RENDER_PATH, premultiplied, folder);
    EXPECT_NE(
        asModel.out.find("alpha premultiplied (the model's setting): textures used as their files hold them"),
        std::string::npos)
        << asModel.out;
    EXPECT_NE(asPremultiplied.out.find("alpha premultiplied: textures premultiplied at load (--premultiply)"),
              std::string::npos);
    // Straight colours drawn as premultiplied ones add light to the face's
    // half-covered edge: the frames differ there.
    EXPECT_GT(largestChannelDifference(readPicture(folder / "model/frame_0000.png"),
                                       readPicture(folder / "premultiplied/frame_0000.png")),
              CHANNEL_TOLERANCE);
}

// Makes the second of three frames impossible to write and checks that the run cleans up after
// itself.
TEST(KinemoRender, AFailedWriteRemovesWhatTheRunWrote) {
    const std::filesystem::path folder = freshFolder("write");
    writeFacePuppet(folder);
    // A folder where the second frame's file would go.
    std::filesystem::create_directories(folder / "out/frame_0001.png");
    ToolResult rendered = runTool(
        KINEMO_RENDER_PATH,
        {"face.kmodel", "--texture", "0=face.png", "--frames", "3", "--size", "8x8", "--out", "out", "--gif"},
        folder);
    EXPECT_EQ(rendered.exitCode, 1);
    // The text stops before the system's own reason, which the test leaves open.
    EXPECT_NE(rendered.err.find("kinemo-render: out/frame_0001.png: cannot write: "), std::string::npos)
        << rendered.err;
    // By then frame_0000.png has been written and must be gone again, with no sheet or GIF left
    // either. What remains is the folder made by the test: the run may remove only what it wrote.
    EXPECT_EQ(filesIn(folder / "out"), std::vector<std::string>{"frame_0001.png"});
}

// Expects plain lines on standard error, which runTool captures, so the program isn't writing to a
// terminal.
TEST(KinemoRender, ProgressIsOneLinePerTenthWhenNotATerminal) {
    const std::filesystem::path folder = freshFolder("progress");
    writeFacePuppet(folder);
    ToolResult rendered =
        runTool(KINEMO_RENDER_PATH,
                {"face.kmodel", "--texture", "0=face.png", "--frames", "20", "--size", "8x8", "--out", "out"},
                folder);
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
    std::string expected;
    // With 20 frames a tenth is 2 frames, so the third line reads 6/20 frames (30%). The whole of
    // standard error is compared, which means that nothing else may be printed there during a good
    // run.
    for (int tenth = 1; tenth <= 10; ++tenth) {
        expected += "kinemo-render: " + std::to_string(2 * tenth) + "/20 frames (" +
                    std::to_string(10 * tenth) + "%)\n";
    }
    EXPECT_EQ(rendered.err, expected);
}

// Goes through a table of faulty calls. Each must end with its own exit code and message and must
// leave no output folder behind.
TEST(KinemoRender, BadCommandLinesAndInputsWriteNothing) {
    const std::filesystem::path folder = freshFolder("bad");
    writeFacePuppet(folder);
    const std::vector<std::uint8_t> face = readBytes(folder / "face.kmodel");
    // Half of the bytes keep the start of a real model but lose its end, so loading begins
    // normally and fails later on.
    kinemo::test::writeBytes(folder / "truncated.kmodel",
                             std::vector<std::uint8_t>(face.begin(), face.begin() + face.size() / 2));
    kinemo::test::writeText(folder / "not.png", "not a picture");
    kinemo::test::writeText(folder / "bad.json", "{\"strands\": [");
    // This one is valid JSON and fails only when the parameter's name is looked up in the model,
    // which is why its message gives the path inside the document.
    kinemo::test::writeText(folder / "stranger.json",
                            R"({"strands": [{"sources": [{"kind": "x", "parameter": "PARAM_NONE"}]}]})");
    struct Case {
        std::vector<std::string> arguments;  // all but "--out out"
        int exitCode;
        const char* message;  // the start of standard error
    };
    // Arguments with nothing wrong in them, so that the fault a case adds through with() is the
    // one reported. Cases that need a bad value in one of these options spell out their whole
    // command line instead.
    const std::vector<std::string> sound = {"face.kmodel", "--frames", "2", "--size", "16x16"};
    auto with = [&sound](std::vector<std::string> more) {
        std::vector<std::string> arguments = sound;
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    // The exit code tells two kinds of failure apart: 2 when the command line is wrong in itself,
    // such as a size of 64, and 1 when the fault shows only against a file, such as a parameter
    // that the model doesn't define.
    const Case cases[] = {
        {{"missing.kmodel", "--frames", "2", "--size", "16x16"},
         1,
         "kinemo-render: missing.kmodel: cannot read the model: No such file or directory"},
        {{"truncated.kmodel", "--frames", "2", "--size", "16x16"},
         1,
         "kinemo-render: truncated.kmodel: the model does not load: 2001 (the end mark is missing): Load "
         "Model EOF "
         "Check Error"},
        {with({"--texture", "0=not.png"}), 1, "kinemo-render: --texture 0: not.png: not a readable PNG file"},
        {with({"--texture", "0=gone.png"}), 1,
         "kinemo-render: --texture 0: gone.png: not a readable PNG file"},
        {with({"--texture", "face.png"}), 2, "kinemo-render: --texture: \"face.png\" is not NO=FILE.png"},
        {with({"--texture", "0=face.png", "--texture", "0=face.png"}), 2,
         "kinemo-render: --texture 0: given twice"},
        {with({"--param", "PARAM_NONE=1"}), 1,
         "kinemo-render: --param PARAM_NONE: face.kmodel defines no parameter of that name"},
        {with({"--param", "PARAM_ANGLE_X=left"}), 2,
         "kinemo-render: --param: \"PARAM_ANGLE_X=left\" is not NAME=VALUE or NAME=FROM:TO"},
        {{"face.kmodel", "--frames", "2", "--size", "64"}, 2, "kinemo-render: --size: \"64\" is not WxH"},
        {{"face.kmodel", "--frames", "2", "--size", "0x64"}, 2, "kinemo-render: --size: \"0x64\" is not WxH"},
        {{"face.kmodel", "--frames", "0", "--size", "16x16"},
         2,
         "kinemo-render: --frames: Value 0 not in range"},
        {with({"--fps", "0"}), 2, "kinemo-render: --fps: Value 0 not in range"},
        {{"face.kmodel", "--size", "16x16"}, 2, "kinemo-render: --frames is required"},
        {with({"--motion", "gone.kmotion"}), 1,
         "kinemo-render: --motion gone.kmotion: cannot read the motion: No such file or directory"},
        {with({"--hair", "gone.json"}), 1,
         "kinemo-render: --hair gone.json: cannot read the hair strands: No such file or directory"},
        {with({"--hair", "bad.json"}), 1, "kinemo-render: --hair bad.json: bad JSON: "},
        {with({"--hair", "stranger.json"}), 1,
         "kinemo-render: --hair stranger.json:/strands/0/sources/0/parameter: the model defines no parameter "
         "\"PARAM_NONE\""},
        {with({"--blink", "-1"}), 2, "kinemo-render: --blink: Value -1 not in range"},
    };
    for (const Case& testCase : cases) {
        // The loop runs every case through the same lines, so the trace adds the expected message
        // to a failure to show which case it was.
        SCOPED_TRACE(testCase.message);
        std::vector<std::string> arguments = testCase.arguments;
        arguments.insert(arguments.end(), {"--out", "out"});
        ToolResult result = runTool(KINEMO_RENDER_PATH, arguments, folder);
        EXPECT_EQ(result.exitCode, testCase.exitCode);
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix; what follows the message is left open.
        EXPECT_EQ(result.err.rfind(testCase.message, 0), 0u) << result.err;
        // The cases share one folder, so an output folder left by one of them also fails all those
        // after it; the first failure is the one to look at.
        EXPECT_FALSE(std::filesystem::exists(folder / "out"));
    }
    // Help needs neither a model nor the required options and must count as success. Only the
    // options' names are looked for, so their descriptions can be reworded freely.
    ToolResult help = runTool(KINEMO_RENDER_PATH, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--texture", "--frames", "--fps", "--size", "--out", "--param", "--gif", "--premultiply"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

}  // namespace
