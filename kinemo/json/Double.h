#pragma once

#include "kinemo/json/Value.h"

namespace kinemo {

// A JSON number.
class Double : public Value {
public:
    explicit Double(double doubleValue) : Value(nullptr), doubleValue(doubleValue) {}

    // The number as "%f" gives it, cut to 31 characters (1 gives "1.000000").
    LDString toString(const LDString& nextIndent, const LDString& indent) const override;
    // The number truncated toward zero; INT_MIN or INT_MAX for a number outside
    // int's range, defaultV for NaN.
    int toInt(int defaultV) override;
    double toDouble(double defaultV) override;
    bool isDouble() override;
    // number == the number (NaN equals nothing).
    bool equals(double number) override;
    bool equals(const LDString& text) override;
    bool equals(const char* text) override;
    bool equals(int number) override;
    bool equals(bool truth) override;

    // The number.
    double doubleValue;
};

}  // namespace kinemo
