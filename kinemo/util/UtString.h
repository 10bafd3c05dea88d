#pragma once

#include "kinemo/type/LDString.h"

namespace kinemo {

// Prefix test, number parsing and formatting.
class UtString {
public:
    // True when prefix is empty or text begins with the whole prefix.
    static bool startsWith(const char* text, const char* prefix);

    // Parses a decimal number ('-'? digits ('.' digits)?) beginning at index start,
    // never reading at or beyond index length. No '+', spaces or exponent. Stores
    // through end the index after the number, or -1 (answering 0) when nothing
    // was consumed. A lone '-' answers -0 and a lone '.' answers 0, each consuming
    // one character. Single-precision arithmetic throughout.
    static float strToFloat(const char* text, int length, int start, int* end);

    // The printf-style formatting of the arguments, whole whatever its length; an
    // empty string (no buffer) when memory runs out or the format is invalid.
    static LDString toString(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

}  // namespace kinemo
