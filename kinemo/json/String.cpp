/*
 * Answers for a value holding text: it prints as that text and equals only text, so the string "1"
 * does not equal the number 1.
 */
#include "kinemo/json/String.h"

namespace kinemo {

LDString String::toString(const LDString&, const LDString&) const {
    return LDString(stringValue, nullptr);
}

bool String::isString() {
    return true;
}

bool String::equals(const LDString& text) {
    return stringValue == text;
}

bool String::equals(const char* text) {
    return stringValue == text;
}

bool String::equals(int) {
    return false;
}

bool String::equals(double) {
    return false;
}

bool String::equals(bool) {
    return false;
}

}  // namespace kinemo
