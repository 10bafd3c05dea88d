#pragma once

namespace kinemo {

// A view of charCount bytes inside a buffer owned by someone else (the model
// file). The bytes are not followed by a zero. Valid only as long as that buffer.
class RefString {
public:
    RefString() : chars(nullptr), charCount(0) {}
    RefString(const char* chars, int charCount) : chars(chars), charCount(charCount) {}

    // First byte; not owned.
    const char* chars;
    // Number of bytes.
    int charCount;
};

}  // namespace kinemo
