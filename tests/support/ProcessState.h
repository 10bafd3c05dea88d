#pragma once

namespace kinemo {
namespace test {

// Notes the library's process-wide values as they are when the test program
// starts; call once, before the first test.
void recordProcessStart();

// Puts every process-wide value of the library back to its state at process
// start: stops the library if a test left it running (through its own release
// calls), then resets what has no release call through the test hooks. The test
// program does this after every test, so tests pass in one process in any order.
void restoreProcessStart();

}  // namespace test
}  // namespace kinemo
