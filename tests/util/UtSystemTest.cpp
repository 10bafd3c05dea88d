/*
 * Tests the wall clock, the user time that can override it, and exit. The override is shared by
 * the whole process, so the tests that set it clear it with 0 before they end.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "kinemo/util/UtSystem.h"

using kinemo::UtSystem;

TEST(UtSystem, UserTimeOverridesTheWallClockUntilCleared) {
    const long long wallBefore = UtSystem::getTimeMSec();
    const long long followed = UtSystem::getUserTimeMSec();
    // wallBefore is read first, so a user time that follows the same clock can only be equal or
    // later.
    EXPECT_GE(followed, wallBefore);
    EXPECT_LT(followed - wallBefore, 1000);

    UtSystem::setUserTimeMSec(500);
    EXPECT_EQ(UtSystem::getUserTimeMSec(), 500);
    EXPECT_EQ(UtSystem::getUserTimeMSec(), 500);

    UtSystem::setUserTimeMSec(0);
    const long long wallAfter = UtSystem::getTimeMSec();
    EXPECT_GE(UtSystem::getUserTimeMSec(), wallAfter);
}

TEST(UtSystem, UpdateFreezesTheUserClock) {
    UtSystem::updateUserTimeMSec();
    const long long frozen = UtSystem::getUserTimeMSec();
    EXPECT_NE(frozen, 0);
    EXPECT_EQ(UtSystem::getUserTimeMSec(), frozen);
    UtSystem::setUserTimeMSec(0);
}

TEST(UtSystem, WallClockCountsWithinAMillionSeconds) {
    const long long now = UtSystem::getTimeMSec();
    EXPECT_GE(now, 0);
    EXPECT_LT(now, 1000000LL * 1000);
    EXPECT_FALSE(UtSystem::isBigEndian());
}

TEST(UtSystemDeathTest, ExitEndsTheProcessWithTheStatus) {
    // EXPECT_EXIT runs the call in a child process, so the test program itself goes on.
    EXPECT_EXIT(UtSystem::exit(3), testing::ExitedWithCode(3), "");
}
