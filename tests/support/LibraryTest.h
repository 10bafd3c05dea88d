#pragma once

#include <gtest/gtest.h>

#include "kinemo/Kinemo.h"

namespace kinemo {
class LDAllocator;
}

namespace kinemo {
namespace test {

// Fixture for tests that need the library running: starts it before the test
// and stops it after. The banner the start prints goes to standard output
// before any capture the test begins. A fixture whose pages must come from an
// allocator of its own answers it from libraryAllocator.
class LibraryTest : public testing::Test {
protected:
    void SetUp() override { kinemo::Kinemo::init(libraryAllocator()); }
    void TearDown() override { kinemo::Kinemo::dispose(); }

    // The allocator handed to init; null: the C heap.
    virtual kinemo::LDAllocator* libraryAllocator() { return nullptr; }
};

}  // namespace test
}  // namespace kinemo
