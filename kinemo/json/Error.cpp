/*
 * Extends the string value with an error mark, a fixed answer to isStatic and a text that can be
 * replaced in place.
 */
#include "kinemo/json/Error.h"

namespace kinemo {

Error::Error(MemoryParam* memoryParam, const LDString& text, bool staticFlag)
    : String(memoryParam, text, staticFlag ? nullptr : memoryParam), staticFlag(staticFlag) {}

bool Error::isError() {
    return true;
}

bool Error::isStatic() {
    return staticFlag;
}

Value* Error::setError_notForClientCall(const char* message) {
    stringValue = message;
    return this;
}

}  // namespace kinemo
