#pragma once

#include "kinemo/json/Value.h"

namespace kinemo {

// A JSON string.
class String : public Value {
public:
    // A copy of text whose bytes come from memoryParam (null: the temporary memory).
    String(MemoryParam* memoryParam, const LDString& text)
        : Value(memoryParam), stringValue(text, memoryParam) {}

    // A copy of the text, without quotes or escapes.
    LDString toString(const LDString& nextIndent, const LDString& indent) const override;
    bool isString() override;
    // Equal bytes.
    bool equals(const LDString& text) override;
    bool equals(const char* text) override;
    bool equals(int number) override;
    bool equals(double number) override;
    bool equals(bool truth) override;

    // The text; its bytes are owned.
    LDString stringValue;

protected:
    // A copy of text whose bytes come from textMemory, apart from the value's
    // memoryParam (the shared error value keeps its often rewritten text in the
    // temporary memory).
    String(MemoryParam* memoryParam, const LDString& text, MemoryParam* textMemory)
        : Value(memoryParam), stringValue(text, textMemory) {}
};

}  // namespace kinemo
