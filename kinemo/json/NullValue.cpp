/*
 * Makes a null print as a fixed word and marks it as not deletable by containers.
 */
#include "kinemo/json/NullValue.h"

namespace kinemo {

LDString NullValue::toString(const LDString&, const LDString&) const {
    return LDString("NullValue");
}

bool NullValue::isNull() {
    return true;
}

bool NullValue::isStatic() {
    return true;
}

}  // namespace kinemo
