#include "jni/OutputCapture.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace kinemo {
namespace test {

OutputCapture::~OutputCapture() {
    if (out.savedFd >= 0) stop();
}

void OutputCapture::start() {
    std::fflush(stdout);
    std::fflush(stderr);
    begin(out, 1);
    begin(err, 2);
}

void OutputCapture::stop() {
    std::fflush(stdout);
    std::fflush(stderr);
    capturedStdout = end(out);
    capturedStderr = end(err);
}

void OutputCapture::begin(Redirect& redirect, int fd) {
    char fileName[] = "/tmp/kinemo_capture_XXXXXX";
    redirect.fd = fd;
    redirect.fileFd = mkstemp(fileName);
    if (redirect.fileFd < 0) return;
    unlink(fileName);
    redirect.savedFd = dup(fd);
    dup2(redirect.fileFd, fd);
}

std::string OutputCapture::end(Redirect& redirect) {
    if (redirect.savedFd < 0) return "";
    dup2(redirect.savedFd, redirect.fd);
    close(redirect.savedFd);
    redirect.savedFd = -1;
    std::string text;
    char buffer[4096];
    lseek(redirect.fileFd, 0, SEEK_SET);
    ssize_t count;
    while ((count = read(redirect.fileFd, buffer, sizeof buffer)) > 0) text.append(buffer, count);
    close(redirect.fileFd);
    redirect.fileFd = -1;
    return text;
}

namespace {

// Whether text[position ...] starts with a run of digits, and where it ends.
bool skipDigits(const std::string& text, std::size_t* position) {
    const std::size_t start = *position;
    while (*position < text.size() && std::isdigit(static_cast<unsigned char>(text[*position]))) ++*position;
    return *position > start;
}

bool skipSpaces(const std::string& text, std::size_t* position) {
    const std::size_t start = *position;
    while (*position < text.size() && text[*position] == ' ') ++*position;
    return *position > start;
}

// The message of a line "jni I 12-22 03:32:34  2959  2959 texture : 3 ", or
// false when the line is none. (Parsed by hand: std::regex recurses once per
// character, which a 1023-byte message turns into a deep stack.)
bool jniMessage(const std::string& line, std::string* message) {
    static const std::string prefix = "jni I ";
    if (line.compare(0, prefix.size(), prefix) != 0) return false;
    std::size_t position = prefix.size();
    // Date and time: "MM-DD HH:MM:SS".
    const char* const shape = "00-00 00:00:00";
    for (const char* expected = shape; *expected != '\0'; ++expected, ++position) {
        if (position >= line.size()) return false;
        const bool digit = std::isdigit(static_cast<unsigned char>(line[position])) != 0;
        if (*expected == '0' ? !digit : line[position] != *expected) return false;
    }
    // Process and thread numbers, each after at least one space.
    for (int number = 0; number < 2; ++number) {
        if (!skipSpaces(line, &position) || !skipDigits(line, &position)) return false;
    }
    if (position >= line.size() || line[position] != ' ') return false;
    *message = line.substr(position + 1);
    return true;
}

}  // namespace

std::vector<std::string> OutputCapture::jniLogMessages() const {
    std::vector<std::string> messages;
    std::istringstream lines(capturedStderr);
    std::string line;
    std::string message;
    while (std::getline(lines, line)) {
        if (jniMessage(line, &message)) messages.push_back(message);
    }
    return messages;
}

}  // namespace test
}  // namespace kinemo
