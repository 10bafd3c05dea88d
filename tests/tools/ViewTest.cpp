#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tools/RenderFixture.h"
#include "tools/ToolRun.h"

namespace {

using kinemo::test::freshFolder;
using kinemo::test::noseCentreX;
using kinemo::test::Picture;
using kinemo::test::readPicture;
using kinemo::test::readText;
using kinemo::test::runTool;
using kinemo::test::ToolResult;
using kinemo::test::writeFacePuppet;

// A program started in the background with its output in files; killed when
// it is still running at the end.
class Background {
public:
    Background(const std::vector<std::string>& command, const std::vector<std::string>& environment,
               const std::filesystem::path& outputBase) {
        pid = fork();
        if (pid != 0) return;
        for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
        freopen((outputBase.string() + ".out").c_str(), "w", stdout);
        freopen((outputBase.string() + ".err").c_str(), "w", stderr);
        freopen("/dev/null", "r", stdin);
        std::vector<char*> arguments;
        for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        execvp(arguments[0], arguments.data());
        _exit(127);
    }

    ~Background() {
        if (pid > 0 && !exited) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    // Waits up to seconds for the program to end and answers its exit code (-1
    // when it did not end or was killed).
    int wait(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    pid_t pid = -1;
    bool exited = false;
};

// Waits up to seconds for path to exist with content.
bool waitForFile(const std::filesystem::path& path, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        if (std::filesystem::file_size(path, error) > 0 && !error) {
            // Give the writer a moment to finish the file.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int countNonWhite(const Picture& picture) {
    int count = 0;
    for (std::size_t i = 0; i + 3 < picture.pixels.size(); i += 4) {
        count += picture.pixels[i] + picture.pixels[i + 1] + picture.pixels[i + 2] < 3 * 250;
    }
    return count;
}

TEST(KinemoView, DragUnderXvfbTurnsTheHeadInTheScreenshot) {
    const std::filesystem::path folder = freshFolder("view");
    writeFacePuppet(folder);
    // Xvfb picks a free display and writes its number to the pipe.
    int displayPipe[2];
    ASSERT_EQ(pipe(displayPipe), 0);
    const std::string displayFd = std::to_string(displayPipe[1]);
    Background xvfb({"Xvfb", "-displayfd", displayFd, "-screen", "0", "640x480x24", "-nolisten", "tcp"}, {},
                    folder / "xvfb");
    close(displayPipe[1]);
    std::string number;
    char c;
    while (read(displayPipe[0], &c, 1) == 1 && c != '\n') number += c;
    close(displayPipe[0]);
    ASSERT_FALSE(number.empty()) << readText(folder / "xvfb.err");
    const std::string display = ":" + number;
    const std::vector<std::string> environment = {"DISPLAY=" + display};

    Background viewer({KINEMO_VIEW_PATH, (folder / "face.kmodel").string(), "--texture",
                       "0=" + (folder / "face.png").string(), "--premultiply", "--size", "240x240",
                       "--screenshots", folder.string()},
                      environment, folder / "viewer");
    const std::string xdotool = "env DISPLAY=" + display + " xdotool";
    auto run = [&](const std::string& arguments) {
        return std::system((xdotool + " " + arguments + " >/dev/null 2>&1").c_str());
    };
    // The window, once it shows.
    ToolResult found = runTool(
        "sh",
        {"-c", "timeout 30 " + xdotool + " search --sync --onlyvisible --name kinemo-view | head -n 1"});
    const std::string window = found.out.substr(0, found.out.find('\n'));
    ASSERT_FALSE(window.empty()) << readText(folder / "viewer.err");

    ASSERT_EQ(run("key --window " + window + " s"), 0);
    ASSERT_TRUE(waitForFile(folder / "kinemo-view-001.png", 20.0)) << readText(folder / "viewer.err");
    // Half the drawing area's width to the right: PARAM_ANGLE_X from 0 to 30.
    ASSERT_EQ(run("mousemove --window " + window + " 60 120 mousedown 1 mousemove --window " + window +
                  " 120 120 mousemove --window " + window + " 180 120 mouseup 1"),
              0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(run("key --window " + window + " s"), 0);
    ASSERT_TRUE(waitForFile(folder / "kinemo-view-002.png", 20.0)) << readText(folder / "viewer.err");
    // The viewer may close its window between the key's press and release, and
    // xdotool then fails on the release: the viewer's exit status tells.
    run("key --window " + window + " q");
    EXPECT_EQ(viewer.wait(20.0), 0) << readText(folder / "viewer.err");

    const Picture before = readPicture(folder / "kinemo-view-001.png");
    const Picture after = readPicture(folder / "kinemo-view-002.png");
    ASSERT_EQ(after.width, 240);
    ASSERT_EQ(after.height, 240);
    // Not blank: the face covers about a third of the area.
    EXPECT_GT(countNonWhite(after), 240 * 240 / 4);
    // Turned: the nose moved right by 30 of the canvas's 512 units (14 pixels).
    EXPECT_NEAR(noseCentreX(after) - noseCentreX(before), 14.0, 2.0);
    const std::string out = readText(folder / "viewer.out");
    EXPECT_NE(out.find("kinemo-view: saved " + (folder / "kinemo-view-002.png").string()), std::string::npos)
        << out;
}

TEST(KinemoView, BadCommandLinesAndInputs) {
    const std::filesystem::path folder = freshFolder("bad");
    writeFacePuppet(folder);
    kinemo::test::writeText(folder / "not.png", "not a picture");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;  // the start of standard error
    };
    const Case cases[] = {
        {{"missing.kmodel"},
         1,
         "kinemo-view: missing.kmodel: cannot read the model: No such file or directory"},
        {{"face.kmodel", "--texture", "0=not.png"},
         1,
         "kinemo-view: --texture 0: not.png: not a readable PNG file"},
        {{"face.kmodel", "--size", "big"}, 2, "kinemo-view: --size: \"big\" is not WxH"},
        {{"face.kmodel", "--screenshots", "nowhere"}, 1, "kinemo-view: --screenshots nowhere: not a folder"},
        {{}, 2, "kinemo-view: MODEL is required"},
        // No display server to show the window on.
        {{"face.kmodel"}, 1, "kinemo-view: cannot open the X display \"\""},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.message);
        std::vector<std::string> arguments = {"-u", "DISPLAY", KINEMO_VIEW_PATH};
        arguments.insert(arguments.end(), testCase.arguments.begin(), testCase.arguments.end());
        ToolResult result = runTool("env", arguments, folder);
        EXPECT_EQ(result.exitCode, testCase.exitCode);
        EXPECT_EQ(result.err.rfind(testCase.message, 0), 0u) << result.err;
    }
}

}  // namespace
