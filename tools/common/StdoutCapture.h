#pragma once

#include <string>

namespace kinemo {
namespace tools {

// Catches what the process writes to standard output (file descriptor 1)
// between start() and finish(), so a tool can keep the library's own lines
// (banner, error blocks) out of its output and report them its own way.
// Not nestable; one capture at a time.
class StdoutCapture {
public:
    StdoutCapture();
    // Puts standard output back when still capturing.
    ~StdoutCapture();

    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Sends standard output into a temporary file. Answers false (and leaves
    // standard output alone) when that cannot be set up.
    bool start();
    // Puts standard output back and answers everything written meanwhile.
    std::string finish();

private:
    int savedDescriptor;    // the original standard output; -1 while not capturing
    int captureDescriptor;  // the temporary file; -1 while not capturing
};

}  // namespace tools
}  // namespace kinemo
