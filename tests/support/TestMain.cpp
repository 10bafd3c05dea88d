#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ProcessState.h"

namespace {

// Restores the library's process-wide state after every test, whatever the
// test did, so that no order of tests in one process changes a result.
class RestoreProcessState : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { kinemo::test::restoreProcessStart(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    kinemo::test::recordProcessStart();
    testing::UnitTest::GetInstance()->listeners().Append(new RestoreProcessState);
    return RUN_ALL_TESTS();
}
