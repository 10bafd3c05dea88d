// The sample's desktop host run inside the test's JVM: it reads the model file
// and a PNG texture, drives the bridge in the order of an Android GL view and
// saves the frames drawn at pinned clock times.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "jni/BridgeModels.h"
#include "jni/JniBridgeFixture.h"
#include "tools/headless/PngFile.h"

namespace kinemo {
namespace test {
namespace {

using kinemo::headless::PngFile;

class DesktopHostTest : public JniBridgeFixture {
protected:
    void SetUp() override {
        JniBridgeFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        host = JavaVm::findClass("kinemo/sample/DesktopHost");
        ASSERT_NE(host, nullptr);
        char pattern[] = "/tmp/kinemo_host_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }

    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
        if (host != nullptr) env->DeleteGlobalRef(host);
        JniBridgeFixture::TearDown();
    }

    // DesktopHost.run(args): the exit status.
    int runHost(const std::vector<std::string>& args) {
        jclass stringClass = env->FindClass("java/lang/String");
        jobjectArray array = env->NewObjectArray(static_cast<jsize>(args.size()), stringClass, nullptr);
        for (std::size_t i = 0; i < args.size(); ++i) {
            jstring text = env->NewStringUTF(args[i].c_str());
            env->SetObjectArrayElement(array, static_cast<jsize>(i), text);
            env->DeleteLocalRef(text);
        }
        jmethodID run = env->GetStaticMethodID(host, "run", "([Ljava/lang/String;)I");
        const jint status = env->CallStaticIntMethod(host, run, array);
        EXPECT_EQ(JavaVm::takeException(), "");
        env->DeleteLocalRef(array);
        env->DeleteLocalRef(stringClass);
        return status;
    }

    std::string path(const std::string& name) const { return (std::filesystem::path(dir) / name).string(); }

    jclass host = nullptr;
    std::string dir;

    // The bar model and its blue texture as files in dir.
    void writeBarModelFiles() {
        const std::vector<std::uint8_t> model = barModelBytes();
        FILE* file = std::fopen(path("bar.kmodel").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(model.data(), 1, model.size(), file);
        std::fclose(file);
        ASSERT_TRUE(PngFile::write(path("blue.png"), 1, 1, {0, 0, 255, 255}, nullptr));
    }

    // Frames 0 and 1 in dir/frames show the bar (the head) turned to 30 and -30 degrees.
    void expectFramesAtQuarterPeriods() {
        for (int frame = 0; frame < 2; ++frame) {
            int width = 0, height = 0;
            std::vector<std::uint8_t> rows;
            const std::string name = path("frames/frame_000" + std::to_string(frame) + ".png");
            ASSERT_TRUE(PngFile::read(name, &width, &height, &rows, nullptr)) << name;
            ASSERT_EQ(width, VIEW_WIDTH);
            ASSERT_EQ(height, VIEW_HEIGHT);
            const int angle = frame == 0 ? 30 : -30;
            const int left = static_cast<int>(BAR_LEFT + BAR_SHIFT_PER_DEGREE * angle);
            EXPECT_EQ(nonWhiteColumns(rows, 32), std::make_pair(left, left + static_cast<int>(BAR_WIDTH) - 1))
                << "frame " << frame;
            EXPECT_EQ(pixelAt(rows, left, 32), (Rgba{0, 0, 255, 255}));
        }
    }
};

const std::vector<std::string> QUARTER_PERIOD_FRAMES = {"--frames",  "2",    "--start-ms", "750",
                                                        "--step-ms", "1500", "--size",     "256x64"};

// Frames at 750 and 2250 ms: the head turned to 30 and -30 degrees.
TEST_F(DesktopHostTest, SavesTheFramesOfTheTurningHeadAtPinnedTimes) {
    writeBarModelFiles();
    std::vector<std::string> args = {path("bar.kmodel"), path("blue.png"), "--out", path("frames")};
    args.insert(args.end(), QUARTER_PERIOD_FRAMES.begin(), QUARTER_PERIOD_FRAMES.end());

    ASSERT_EQ(runHost(args), 0);
    expectFramesAtQuarterPeriods();
}

// The run-sample script starts a JVM of its own with this build's libraries
// (in a sanitizer build with the ASan runtime preloaded).
TEST_F(DesktopHostTest, RunSampleScriptDrawsTheSameFrames) {
    writeBarModelFiles();
    std::string command = std::string("'") + KINEMO_RUN_SAMPLE + "' '" + path("bar.kmodel") + "' '" +
                          path("blue.png") + "' --out '" + path("frames") + "'";
    for (const std::string& arg : QUARTER_PERIOD_FRAMES) command += " " + arg;
    command += " > '" + path("run-sample.log") + "' 2>&1";

    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    expectFramesAtQuarterPeriods();
}

TEST_F(DesktopHostTest, RefusesABadCommandLine) {
    const std::vector<std::vector<std::string>> commandLines = {{},
                                                                {"m.kmodel", "--frames", "0"},
                                                                {"m.kmodel", "--size", "64"},
                                                                {"m.kmodel", "--colour", "red"},
                                                                {"m.kmodel", "--out"}};
    for (const std::vector<std::string>& args : commandLines) {
        EXPECT_EQ(runHost(args), 2) << ::testing::PrintToString(args);
    }
}

TEST_F(DesktopHostTest, AnswersOneWhenTheModelFileIsMissing) {
    EXPECT_EQ(runHost({path("missing.kmodel"), "--out", path("frames")}), 1);
}

}  // namespace
}  // namespace test
}  // namespace kinemo
