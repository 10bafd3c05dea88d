#pragma once

#include "kinemo/json/Value.h"

namespace kinemo {

// A JSON array: its elements in document order.
class Array : public Value {
public:
    // The element storage comes from memoryParam (null: the temporary memory).
    explicit Array(MemoryParam* memoryParam) : Value(memoryParam), elements(memoryParam) {}
    // Deletes every element that is not static, last to first.
    ~Array() override;

    // indent + "[\n", then for every element indent + "\t" + its text + "\n", then
    // indent + "]\n"; an element with nested lines is followed by an empty line.
    LDString toString(const LDString& nextIndent, const LDString& indent) const override;
    void appendText(JsonTextBuilder& text, const LDString& nextIndent, const LDString& indent) const override;
    int size() override;
    LDVector<Value*>* getVector(LDVector<Value*>* defaultV) override;
    // The element at index (Value::NULL_VALUE for an empty slot); outside 0 ...
    // size()-1 the shared error value with the text "Error:index out of bounds".
    Value& operator[](int index) override;
    // The shared error value with the text "Error:type mismatch".
    Value& operator[](const LDString& key) override;
    bool isArray() override;

    // The elements; owned unless static; an empty slot holds null.
    LDVector<Value*> elements;
};

}  // namespace kinemo
