/*
 * Answers truth queries from the stored bool and refuses comparison with numbers and text, so true
 * equals neither 1 nor "true". isStatic is constant, which keeps containers from deleting the two
 * shared objects.
 */
#include "kinemo/json/Boolean.h"

namespace kinemo {

Boolean* Boolean::TRUE_VALUE = nullptr;
Boolean* Boolean::FALSE_VALUE = nullptr;

LDString Boolean::toString(const LDString&, const LDString&) const {
    return LDString(boolValue ? "true" : "false");
}

bool Boolean::toBoolean(bool) {
    return boolValue;
}

bool Boolean::isBool() {
    return true;
}

bool Boolean::equals(bool truth) {
    return boolValue == truth;
}

bool Boolean::equals(double) {
    return false;
}

bool Boolean::equals(int) {
    return false;
}

bool Boolean::equals(const LDString&) {
    return false;
}

bool Boolean::equals(const char*) {
    return false;
}

bool Boolean::isStatic() {
    return true;
}

}  // namespace kinemo
