#pragma once

#include "kinemo/json/Value.h"

namespace kinemo {

// A JSON true or false. The reader answers only the two shared values below,
// so a boolean counts as static: no container deletes it.
class Boolean : public Value {
public:
    explicit Boolean(bool boolValue) : Value(nullptr), boolValue(boolValue) {}

    // "true" or "false".
    LDString toString(const LDString& nextIndent, const LDString& indent) const override;
    bool toBoolean(bool defaultV) override;
    bool isBool() override;
    bool equals(bool truth) override;
    bool equals(double number) override;
    bool equals(int number) override;
    bool equals(const LDString& text) override;
    bool equals(const char* text) override;
    bool isStatic() override;

    // The shared true and false, made by Value::staticInit_notForClientCall;
    // owned by the library; null while it is stopped.
    static Boolean* TRUE_VALUE;
    static Boolean* FALSE_VALUE;

    // The truth value.
    bool boolValue;
};

}  // namespace kinemo
