/*
 * Points descriptor 1 at a temporary file and reads that file back at the end, with a non-negative
 * savedDescriptor marking a running capture.
 */
#include "tools/common/StdoutCapture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace kinemo {
namespace tools {

StdoutCapture::StdoutCapture() : savedDescriptor(-1), captureDescriptor(-1) {}

StdoutCapture::~StdoutCapture() {
    if (savedDescriptor >= 0) finish();
}

bool StdoutCapture::start() {
    if (savedDescriptor >= 0) return false;
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return false;
    // The duplicate keeps the temporary file open after fclose.
    captureDescriptor = dup(fileno(file));
    std::fclose(file);
    if (captureDescriptor < 0) return false;
    // Text buffered earlier must still reach the original output.
    std::fflush(stdout);
    savedDescriptor = dup(STDOUT_FILENO);
    if (savedDescriptor < 0 || dup2(captureDescriptor, STDOUT_FILENO) < 0) {
        if (savedDescriptor >= 0) close(savedDescriptor);
        close(captureDescriptor);
        savedDescriptor = captureDescriptor = -1;
        return false;
    }
    return true;
}

std::string StdoutCapture::finish() {
    if (savedDescriptor < 0) return std::string();
    // Text still in the stdio buffer belongs to the capture, so it is flushed before the switch
    // back.
    std::fflush(stdout);
    dup2(savedDescriptor, STDOUT_FILENO);
    close(savedDescriptor);
    savedDescriptor = -1;

    std::string text;
    // The descriptor shares its file offset with the redirected output, so it stands behind the
    // last write until rewound.
    if (lseek(captureDescriptor, 0, SEEK_SET) == 0) {
        char buffer[4096];
        ssize_t count;
        while ((count = read(captureDescriptor, buffer, sizeof(buffer))) > 0)
            text.append(buffer, (size_t)count);
    }
    close(captureDescriptor);
    captureDescriptor = -1;
    return text;
}

}  // namespace tools
}  // namespace kinemo
