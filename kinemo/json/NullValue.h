#pragma once

#include "kinemo/json/Value.h"

namespace kinemo {

// A JSON null. Every null counts as static, so no container deletes one: the
// shared Value::NULL_VALUE lives until the library stops, and the nulls a
// reader makes for a document live until the reader is destroyed.
class NullValue : public Value {
public:
    NullValue() : Value(nullptr) {}

    // "NullValue".
    LDString toString(const LDString& nextIndent, const LDString& indent) const override;
    bool isNull() override;
    bool isStatic() override;
};

}  // namespace kinemo
