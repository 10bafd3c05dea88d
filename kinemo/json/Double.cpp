/*
 * Holds one number and converts it to text or int without undefined casts; it compares equal to
 * doubles only.
 */
#include "kinemo/json/Double.h"

#include <climits>
#include <cstdio>

namespace kinemo {

namespace {

// The smallest double above INT_MAX's range once truncated, and the largest
// below INT_MIN's: 2^31 and -2^31 - 1 are exact doubles.
const double ABOVE_INT_RANGE = 2147483648.0;
// -2147483648.5 lies above this bound and truncates to -2147483648, which still fits int.
const double BELOW_INT_RANGE = -2147483649.0;

}  // namespace

LDString Double::toString(const LDString&, const LDString&) const {
    char text[32] = {0};
    std::snprintf(text, sizeof text, "%f", doubleValue);
    return LDString(text);
}

int Double::toInt(int defaultV) {
    // Only NaN differs from itself. It must go first: both range tests below are false for NaN,
    // and the cast would be undefined.
    if (doubleValue != doubleValue) return defaultV;
    if (doubleValue >= ABOVE_INT_RANGE) return INT_MAX;
    if (doubleValue <= BELOW_INT_RANGE) return INT_MIN;
    return static_cast<int>(doubleValue);
}

double Double::toDouble(double) {
    return doubleValue;
}

bool Double::isDouble() {
    return true;
}

bool Double::equals(double number) {
    return doubleValue == number;
}

bool Double::equals(const LDString&) {
    return false;
}

bool Double::equals(const char*) {
    return false;
}

bool Double::equals(int) {
    return false;
}

bool Double::equals(bool) {
    return false;
}

}  // namespace kinemo
