#pragma once

#include <string>
#include <vector>

namespace kinemo {
namespace test {

// Captures what the process writes to standard output (the library's
// diagnostics) and standard error (the platform log's lines) between start()
// and stop(), at the file-descriptor level, so that output of the libraries
// the JVM loaded is caught too.
class OutputCapture {
public:
    OutputCapture() = default;
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    void start();
    // Restores both streams; then stdoutText() and stderrText() hold what came.
    void stop();

    const std::string& stdoutText() const { return capturedStdout; }
    const std::string& stderrText() const { return capturedStderr; }

    // The messages of the platform log's lines with tag "jni" and priority I
    // (info) in what standard error received, in order, without the line's
    // prefix (tag, priority, date, time, process and thread). A message's own
    // trailing newline makes an empty line, which is no log line.
    std::vector<std::string> jniLogMessages() const;

private:
    struct Redirect {
        int fd = -1;       // the stream's descriptor (1 or 2)
        int savedFd = -1;  // a copy of the original, while capturing
        int fileFd = -1;   // the temporary file receiving the stream
    };
    static void begin(Redirect& redirect, int fd);
    static std::string end(Redirect& redirect);

    Redirect out;
    Redirect err;
    std::string capturedStdout;
    std::string capturedStderr;
};

}  // namespace test
}  // namespace kinemo
