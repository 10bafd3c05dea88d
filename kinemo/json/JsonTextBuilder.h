#pragma once

#include "kinemo/type/LDString.h"

namespace kinemo {

// Bytes collected in one buffer from the temporary memory that at least doubles
// when it grows, so building a text of n bytes out of many pieces costs O(n)
// copies (appending to an LDString copies all its bytes every time). Used on
// the stack by the JSON reader for strings and by the containers for their
// text form.
//
// When the buffer cannot grow, the pieces that do not fit are dropped and
// failed() answers true.
class JsonTextBuilder {
public:
    JsonTextBuilder();
    ~JsonTextBuilder();

    JsonTextBuilder(const JsonTextBuilder&) = delete;
    JsonTextBuilder& operator=(const JsonTextBuilder&) = delete;

    // Appends count bytes of bytes (nothing for a count of 0 or less).
    void append(const char* bytes, int count);
    void append(const LDString& text) { append(text.c_str(), text.length()); }
    void append(char byte) { append(&byte, 1); }

    // Number of bytes collected.
    int length() const { return byteCount; }
    // True once a piece was dropped for want of memory.
    bool failed() const { return growthFailed; }

    // The collected bytes as a string on the temporary memory; the string takes
    // the buffer over without copying it. The builder is empty afterwards. With
    // nothing collected the answer is the empty string "" (with a buffer).
    LDString takeString();

private:
    // Makes room for needed bytes plus the terminating zero; false without memory.
    bool reserve(int needed);

    // Owned buffer from the temporary memory; null until the first byte.
    char* bytes;
    // Bytes in use.
    int byteCount;
    // Bytes the buffer holds, the terminating zero's place included.
    int capacity;
    bool growthFailed;
};

}  // namespace kinemo
