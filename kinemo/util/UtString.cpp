/*
 * Tests prefixes, parses decimal numbers by hand within a given length, and formats text through a
 * temporary buffer that grows until the result fits.
 */
#include "kinemo/util/UtString.h"

#include <cstdarg>
#include <cstdio>

#include "kinemo/memory/UtMemory.h"

namespace kinemo {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// First size of the formatting buffer in bytes; doubled until the text fits.
const int FIRST_FORMAT_BUFFER_SIZE = 256;

}  // namespace

bool UtString::startsWith(const char* text, const char* prefix) {
    for (int index = 0; prefix[index] != '\0'; ++index) {
        // A text shorter than prefix ends here too: its terminating zero differs from the prefix
        // character, so nothing beyond it is read.
        if (text[index] != prefix[index]) return false;
    }
    return true;
}

float UtString::strToFloat(const char* text, int length, int start, int* end) {
    int index = start;
    bool negative = false;
    if (index >= 0 && index < length && text[index] == '-') {
        negative = true;
        ++index;
    }

    float value = 0.0f;
    while (index >= 0 && index < length && isDigit(text[index])) {
        value = value * 10 + static_cast<float>(text[index] - '0');
        ++index;
    }

    if (index >= 0 && index < length && text[index] == '.') {
        ++index;
        // The weight of the next fraction digit. For "-12.5" value goes 1, 12, then 12 + 5 * 0.1,
        // and the sign is applied last. Repeated multiplication rounds, so long fractions can
        // differ slightly from strtof.
        float factor = 0.1f;
        while (index < length && isDigit(text[index])) {
            value += static_cast<float>(text[index] - '0') * factor;
            factor *= 0.1f;
            ++index;
        }
    }

    // Also reached with a start that is negative or not below length, since every read above is
    // guarded.
    if (index == start) {
        if (end != nullptr) *end = -1;
        return 0.0f;
    }
    if (end != nullptr) *end = index;
    return negative ? -value : value;
}

LDString UtString::toString(const char* format, ...) {
    int bufferSize = FIRST_FORMAT_BUFFER_SIZE;
    for (;;) {
        char* buffer = static_cast<char*>(UtMemory::malloc_exe(UtMemory::tmpMemoryParam, bufferSize));
        if (buffer == nullptr) return LDString();

        va_list args;
        // Restarted on every pass, because vsnprintf uses up the argument list.
        va_start(args, format);
        const int textLength = vsnprintf(buffer, static_cast<size_t>(bufferSize), format, args);
        va_end(args);

        // textLength excludes the terminating zero, so a text of 256 bytes does not fit in 256 and
        // is formatted again with 512.
        if (textLength >= 0 && textLength < bufferSize) {
            LDString text(buffer, textLength, nullptr);
            UtMemory::free_exe(buffer);
            return text;
        }
        UtMemory::free_exe(buffer);
        if (textLength < 0 || bufferSize > 0x7fffffff / 2) return LDString();
        bufferSize *= 2;
    }
}

}  // namespace kinemo
