/*
 * Supplies the answers for whatever a value's type does not support: conversions return the
 * caller's default, type tests and comparisons say no, and subscripts lead to a shared error
 * value. Subclasses override what fits their type. staticInit_notForClientCall must run first,
 * because subscripts and getKeys follow the shared pointers without a null test.
 */
#include "kinemo/json/Value.h"

#include "kinemo/json/Boolean.h"
#include "kinemo/json/Error.h"
#include "kinemo/json/JsonTextBuilder.h"
#include "kinemo/json/NullValue.h"
#include "kinemo/memory/UtMemory.h"

namespace kinemo {

Error* Value::ERROR_VALUE = nullptr;
NullValue* Value::NULL_VALUE = nullptr;
LDVector<LDString>* Value::dummyKeys2 = nullptr;

Value::~Value() {
    delete c_strText;
}

const char* Value::c_str(const LDString& nextIndent, const LDString& indent) {
    // The new text is made before the old one is deleted, so a failed allocation leaves the
    // earlier result valid. A successful call ends the life of the pointer answered before.
    LDString* text = new LDString(toString(nextIndent, indent));
    if (text == nullptr) return "";
    delete c_strText;
    c_strText = text;
    return c_strText->c_str();
}

// Map::toString is built on appendText, so Map needs its own override; with this one the two would
// call each other without end.
void Value::appendText(JsonTextBuilder& text, const LDString& nextIndent, const LDString& indent) const {
    text.append(toString(nextIndent, indent));
}

int Value::toInt(int defaultV) {
    return defaultV;
}

double Value::toDouble(double defaultV) {
    return defaultV;
}

bool Value::toBoolean(bool defaultV) {
    return defaultV;
}

int Value::size() {
    return 0;
}

LDVector<Value*>* Value::getVector(LDVector<Value*>* defaultV) {
    return defaultV;
}

LDMap<LDString, Value*>* Value::getMap(LDMap<LDString, Value*>* defaultV) {
    return defaultV;
}

Value& Value::operator[](int) {
    return sharedError("Error:type mismatch");
}

Value& Value::operator[](const LDString&) {
    return sharedError("Error:type mismatch");
}

LDVector<LDString>& Value::getKeys() {
    // One list serves all values without keys, so a caller must not add to it.
    return *dummyKeys2;
}

bool Value::isError() {
    return false;
}

bool Value::isNull() {
    return false;
}

bool Value::isBool() {
    return false;
}

bool Value::isDouble() {
    return false;
}

bool Value::isString() {
    return false;
}

bool Value::isArray() {
    return false;
}

bool Value::isMap() {
    return false;
}

bool Value::equals(const LDString&) {
    return false;
}

bool Value::equals(const char*) {
    return false;
}

bool Value::equals(int) {
    return false;
}

bool Value::equals(double) {
    return false;
}

bool Value::equals(bool) {
    return false;
}

bool Value::isStatic() {
    return false;
}

Value* Value::setError_notForClientCall(const char*) {
    return ERROR_VALUE;
}

Value& Value::sharedError(const char* message) {
    return *ERROR_VALUE->setError_notForClientCall(message);
}

void Value::staticInit_notForClientCall() {
    MemoryParam* staticMemory = UtMemory::staticMemoryParam;
    Boolean::TRUE_VALUE = new (staticMemory) Boolean(true);
    Boolean::FALSE_VALUE = new (staticMemory) Boolean(false);
    ERROR_VALUE = new (staticMemory) Error(staticMemory, "ERROR", true);
    NULL_VALUE = new (staticMemory) NullValue();
    dummyKeys2 = new (staticMemory) LDVector<LDString>(staticMemory);
}

void Value::staticRelease_notForClientCall() {
    // Deleted directly, without asking isStatic. Trees that still hold one of these values must be
    // gone by now, since Map's destructor calls isStatic on its values.
    delete Boolean::TRUE_VALUE;
    delete Boolean::FALSE_VALUE;
    delete ERROR_VALUE;
    delete NULL_VALUE;
    delete dummyKeys2;
    // Cleared so that a second release deletes nothing.
    Boolean::TRUE_VALUE = nullptr;
    Boolean::FALSE_VALUE = nullptr;
    ERROR_VALUE = nullptr;
    NULL_VALUE = nullptr;
    dummyKeys2 = nullptr;
}

}  // namespace kinemo
