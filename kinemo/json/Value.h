#pragma once

#include "kinemo/memory/LDObject.h"
#include "kinemo/type/LDMap.h"
#include "kinemo/type/LDString.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class Error;
class JsonTextBuilder;
class MemoryParam;
class NullValue;

// A value of a JSON document: a number, a boolean, a string, null, an array, an
// object (a map) or an error. Every value answers every question below; where
// a question does not fit its kind it answers a harmless default (the argument,
// false, 0, the shared empty key list or the shared error value), so a client
// can walk a document without checking kinds first.
//
// Values of a document belong to its reader (Json) and are deleted through the
// root. Values whose isStatic() is true (the shared booleans, the shared error
// value, every null) are never deleted by a container.
class Value : public LDObject {
public:
    // memoryParam: allocation context for what the value allocates later (a map's
    // key list); may be null. Not owned.
    explicit Value(MemoryParam* memoryParam = nullptr) : memoryParam(memoryParam), c_strText(nullptr) {}
    ~Value() override;

    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    // The text form. Simple values ignore both arguments; containers start their
    // own lines with indent and hand (indent + "\t", "") to their children.
    virtual LDString toString(const LDString& nextIndent, const LDString& indent) const = 0;
    // Appends toString(nextIndent, indent) to text. Containers append their
    // children in place, so the text of a document nested n levels deep is
    // built once instead of being copied again at every level.
    virtual void appendText(JsonTextBuilder& text, const LDString& nextIndent, const LDString& indent) const;
    // The characters of toString(nextIndent, indent). They stay valid until this
    // value's next c_str or its destruction; "" when no memory is left.
    virtual const char* c_str(const LDString& nextIndent, const LDString& indent);

    // The number truncated toward zero (a number only), else defaultV.
    virtual int toInt(int defaultV);
    virtual double toDouble(double defaultV);
    virtual bool toBoolean(bool defaultV);
    // Number of elements or members; 0 for the other kinds.
    virtual int size();
    // An array's elements (not owned by the caller), else defaultV.
    virtual LDVector<Value*>* getVector(LDVector<Value*>* defaultV);
    // A map's members (not owned by the caller), else defaultV.
    virtual LDMap<LDString, Value*>* getMap(LDMap<LDString, Value*>* defaultV);
    // Element by index: for anything but an array the shared error value with the
    // text "Error:type mismatch".
    virtual Value& operator[](int index);
    // Member by name: for anything but a map the shared error value with the text
    // "Error:type mismatch".
    virtual Value& operator[](const LDString& key);
    // A map's keys in member order, else the shared empty list.
    virtual LDVector<LDString>& getKeys();

    virtual bool isError();
    virtual bool isNull();
    virtual bool isBool();
    virtual bool isDouble();
    virtual bool isString();
    virtual bool isArray();
    virtual bool isMap();

    // Comparisons with a value of the argument's kind; false for any other kind
    // (so a number never equals an int: only equals(double) compares numbers).
    virtual bool equals(const LDString& text);
    virtual bool equals(const char* text);
    virtual bool equals(int number);
    virtual bool equals(double number);
    virtual bool equals(bool truth);

    // True for values no container deletes: the shared constants and every null.
    virtual bool isStatic();

    // An error value takes message as its text and answers itself; every other
    // value changes nothing and answers the shared error value.
    virtual Value* setError_notForClientCall(const char* message);

    // Creates the shared constants below in the static memory. Called by Kinemo::init.
    static void staticInit_notForClientCall();
    // Deletes the shared constants and sets all five to null. Called by Kinemo::dispose.
    static void staticRelease_notForClientCall();

    // The shared error value; its text tells the latest failed lookup ("ERROR"
    // before the first). Owned by the library; null while it is stopped.
    static Error* ERROR_VALUE;
    // The shared null, answered for empty slots and missing members. Owned by
    // the library; null while it is stopped.
    static NullValue* NULL_VALUE;
    // The shared empty key list. Owned by the library; null while it is stopped.
    static LDVector<LDString>* dummyKeys2;

protected:
    // Answers the shared error value after giving it message as its text.
    static Value& sharedError(const char* message);

    // Allocation context for what the value allocates later; not owned; may be null.
    MemoryParam* memoryParam;

private:
    // The text answered by the last c_str, in the temporary memory; owned; null
    // before the first c_str.
    LDString* c_strText;
};

}  // namespace kinemo
