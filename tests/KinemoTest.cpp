/*
 * Checks the start and stop counting of Kinemo::init and Kinemo::dispose, what they print, the
 * calls they make on an allocator, and the last error code. init adds one to the count and dispose
 * takes one away; the library starts on reaching 1 from below and stops on going from 1 to 0, and
 * the other steps only report. The expected banner and error numbers assume a process that has
 * printed neither before.
 */
#include <gtest/gtest.h>

#include <string>

#include "kinemo/Kinemo.h"
#include "kinemo/memory/LDAllocator.h"
#include "kinemo/memory/UtMemory.h"

using kinemo::Kinemo;
using kinemo::UtMemory;

namespace {

const std::string BANNER = "Kinemo version 2.0.02 for Android\n";

// Builds the whole block as printed; message comes without its newline. The head takes 66
// characters and the terminator for numbers up to 999, so 80 bytes are enough.
std::string errorBlock(int number, const std::string& message) {
    char head[80];
    snprintf(head, sizeof head, "******************** < ERROR[%3d] @UtDebug > ********************\n",
             number);
    return head + message + "\n*****************************************************************\n";
}

// Page source that counts its calls and serves from the C heap.
class CountingAllocator : public kinemo::LDAllocator {
public:
    void* allocMemory(unsigned int size, Type) override {
        ++allocations;
        return malloc(size);
    }
    void freeMemory(void* ptr, Type) override {
        ++frees;
        free(ptr);
    }
    void init() override { ++initCalls; }
    void dispose() override { ++disposeCalls; }

    int allocations = 0;
    int frees = 0;
    int initCalls = 0;
    int disposeCalls = 0;
};

}  // namespace

TEST(Kinemo, FirstInitPrintsTheBannerOnceAndStartsTheMemoryFront) {
    testing::internal::CaptureStdout();
    Kinemo::init(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), BANNER);
    EXPECT_NE(UtMemory::tmpMemoryParam, nullptr);
    EXPECT_NE(UtMemory::malloc_exe(nullptr, 16), nullptr);

    testing::internal::CaptureStdout();
    Kinemo::dispose();
    // A restart in the same process stays silent: the banner has already been shown.
    Kinemo::init(nullptr);
    Kinemo::dispose();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Kinemo, SecondInitAndFirstDisposeOnlyCountAndReport) {
    CountingAllocator allocator;
    // The allocator is a local, so the last dispose must run before the test returns.
    Kinemo::init(&allocator);

    testing::internal::CaptureStdout();
    Kinemo::init(&allocator);
    Kinemo::dispose();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              errorBlock(1, "Kinemo::init() skipped , already initialized.") +
                  "Kinemo::dispose() skipped , init count:1.\n");
    EXPECT_EQ(allocator.initCalls, 1);
    EXPECT_EQ(allocator.disposeCalls, 0);
    // With the count still at 1, memory can be handed out.
    EXPECT_NE(UtMemory::malloc_exe(nullptr, 16), nullptr);

    Kinemo::dispose();
    EXPECT_EQ(allocator.disposeCalls, 1);
    // The 16-byte block was never released here, yet stopping gives back whatever was taken from
    // the allocator.
    EXPECT_EQ(allocator.frees, allocator.allocations);
}

// The count is not held at 0, so one dispose too many costs one extra init: -1, 0, then 1.
TEST(Kinemo, DisposeWithoutInitLeavesTheCountBelowZero) {
    testing::internal::CaptureStdout();
    Kinemo::dispose();  // count -1
    Kinemo::init();     // count 0: still stopped
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              errorBlock(1, "Kinemo::dispose() skipped , already disposed.") +
                  errorBlock(2, "Kinemo::init() skipped , wrong init count."));

    testing::internal::CaptureStdout();
    Kinemo::init();  // count 1: starts, and this process has shown no banner yet
    EXPECT_EQ(testing::internal::GetCapturedStdout(), BANNER);
    EXPECT_NE(UtMemory::malloc_exe(nullptr, 16), nullptr);
    Kinemo::dispose();
}

TEST(Kinemo, LastErrorIsAnsweredOnceAndSurvivesARestart) {
    EXPECT_EQ(Kinemo::getError(), 0u);
    Kinemo::setError(2000);
    EXPECT_EQ(Kinemo::getError(), 2000u);
    EXPECT_EQ(Kinemo::getError(), 0u);

    // A code set before the start is neither cleared by init nor by dispose.
    Kinemo::setError(1001);
    Kinemo::init();
    Kinemo::dispose();
    EXPECT_EQ(Kinemo::getError(), 1001u);
}

TEST(Kinemo, VersionAndBuildSwitchesNeedNoStart) {
    EXPECT_STREQ(Kinemo::getVersionStr(), "2.0.02");
    EXPECT_EQ(Kinemo::getVersionNo(), 200020000);
    EXPECT_EQ(Kinemo::getBuildOption_RANGE_CHECK_POINT(), 1);
    EXPECT_EQ(Kinemo::getBuildOption_AVATAR_OPTION_A(), 1);
    EXPECT_FALSE(Kinemo::flag_vertexDoubleBufferEnabled);
    EXPECT_EQ(kinemo::PIVOT_TABLE_SIZE, 64);
}
