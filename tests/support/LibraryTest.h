#pragma once

#include <gtest/gtest.h>

#include "kinemo/Kinemo.h"

namespace kinemo_test {

// Fixture for tests that need the library running: starts it before the test
// and stops it after. The banner the start prints goes to standard output
// before any capture the test begins.
class LibraryTest : public testing::Test {
protected:
    void SetUp() override { kinemo::Kinemo::init(); }
    void TearDown() override { kinemo::Kinemo::dispose(); }
};

}  // namespace kinemo_test
