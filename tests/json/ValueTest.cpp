/*
 * These tests check how parsed values answer questions about themselves: conversions with a
 * default, comparisons, lookups by index or key, and text forms. A table pairs a small document
 * with a function to run on its root and the string it should give. Separate tests then cover how
 * a key lookup changes a map, how long c_str() pointers stay valid, and the shared constants. The
 * last of these calls init() and dispose() itself, because it checks the constants on both sides
 * of that span.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "kinemo/Kinemo.h"
#include "kinemo/json/Boolean.h"
#include "kinemo/json/Error.h"
#include "kinemo/json/Json.h"
#include "kinemo/json/NullValue.h"
#include "kinemo/json/Value.h"
#include "support/LibraryTest.h"

using kinemo::Boolean;
using kinemo::Json;
using kinemo::LDString;
using kinemo::LDVector;
using kinemo::Value;

namespace {

// The std::string is a copy, so it can be compared even after the document that held the value is
// deleted.
std::string textOf(const Value& value) {
    const LDString noIndent;
    return value.toString(noIndent, noIndent).c_str();
}

// What a lookup answered: "error <its text>" for the shared error value, else
// the text form.
std::string lookupResult(Value& value) {
    // The address is compared rather than isError(), so only the one shared error object gets the
    // "error " mark. Its text depends on the lookup that failed: "ERROR" after init(), later for
    // example "Error:type mismatch". It is therefore read right after the lookup.
    if (&value == Value::ERROR_VALUE) return "error " + textOf(value);
    return textOf(value);
}

// question only labels a failure message; ask does the work and must match it. Answers are
// strings, so that ints, doubles, truth values and lookups fit in one table.
struct ValueQuestion {
    const char* document;
    const char* question;
    std::function<std::string(Value&)> ask;
    std::string answer;
};

class ValueQuestions : public kinemo::test::LibraryTest, public testing::WithParamInterface<ValueQuestion> {};

// ask returns a std::string of its own, so no answer refers to the tree once json is deleted. A
// document that gives no reader stops the test before the root is used.
TEST_P(ValueQuestions, AnswerTheirDefaultWhereTheQuestionDoesNotFit) {
    const ValueQuestion& row = GetParam();
    Json* json = Json::parseFromBytes(row.document, static_cast<int>(std::string(row.document).size()));
    ASSERT_NE(json, nullptr) << row.document;
    EXPECT_EQ(row.ask(*json->getRoot()), row.answer) << row.document << " " << row.question;
    delete json;
}

// Together with truthAnswer() this turns results into the table's string type.
std::string intAnswer(int number) {
    return std::to_string(number);
}

std::string truthAnswer(bool truth) {
    return truth ? "true" : "false";
}

// A value of the wrong type gives back the caller's default: the string "12" answers 7 to
// toInt(7), not 12. Fractions are dropped toward zero, so 2.9 gives 2 and -2.9 gives -2. That is
// also why 2147483647.9 gives 2147483647, while 2147483648 reaches the same number by saturating.
// For toBoolean(true), the number 1 answers true only as the default, whereas false answers its
// own value. The second argument of toString() is put before every line, as the last row shows.
INSTANTIATE_TEST_SUITE_P(
    Value, ValueQuestions,
    testing::Values(
        ValueQuestion{"\"12\"", "toInt(7) of a string", [](Value& v) { return intAnswer(v.toInt(7)); }, "7"},
        ValueQuestion{"2.9", "toInt(7)", [](Value& v) { return intAnswer(v.toInt(7)); }, "2"},
        ValueQuestion{"-2.9", "toInt(7)", [](Value& v) { return intAnswer(v.toInt(7)); }, "-2"},
        // Outside int's range the answer saturates; NaN answers the default.
        ValueQuestion{"1e300", "toInt(7)", [](Value& v) { return intAnswer(v.toInt(7)); }, "2147483647"},
        ValueQuestion{"-1e300", "toInt(7)", [](Value& v) { return intAnswer(v.toInt(7)); }, "-2147483648"},
        ValueQuestion{"2147483647.9", "toInt(7)", [](Value& v) { return intAnswer(v.toInt(7)); },
                      "2147483647"},
        ValueQuestion{"2147483648", "toInt(7)", [](Value& v) { return intAnswer(v.toInt(7)); }, "2147483647"},
        ValueQuestion{"-2147483648.9", "toInt(7)", [](Value& v) { return intAnswer(v.toInt(7)); },
                      "-2147483648"},
        ValueQuestion{"-2147483649", "toInt(7)", [](Value& v) { return intAnswer(v.toInt(7)); },
                      "-2147483648"},
        ValueQuestion{"-nan", "toInt(7)", [](Value& v) { return intAnswer(v.toInt(7)); }, "7"},
        ValueQuestion{"-infinity", "toInt(7)", [](Value& v) { return intAnswer(v.toInt(7)); }, "-2147483648"},
        ValueQuestion{"true", "toInt(7)", [](Value& v) { return intAnswer(v.toInt(7)); }, "7"},
        ValueQuestion{"\"s\"", "toDouble(0.25)", [](Value& v) { return std::to_string(v.toDouble(0.25)); },
                      "0.250000"},
        ValueQuestion{"1", "toBoolean(true)", [](Value& v) { return truthAnswer(v.toBoolean(true)); },
                      "true"},
        ValueQuestion{"false", "toBoolean(true)", [](Value& v) { return truthAnswer(v.toBoolean(true)); },
                      "false"},
        // Only equals(double) compares numbers.
        ValueQuestion{"1", "equals(1)", [](Value& v) { return truthAnswer(v.equals(1)); }, "false"},
        ValueQuestion{"1", "equals(1.0)", [](Value& v) { return truthAnswer(v.equals(1.0)); }, "true"},
        ValueQuestion{"true", "equals(true)", [](Value& v) { return truthAnswer(v.equals(true)); }, "true"},
        ValueQuestion{"true", "equals(1.0)", [](Value& v) { return truthAnswer(v.equals(1.0)); }, "false"},
        ValueQuestion{"\"ab\"", "equals(\"ab\")", [](Value& v) { return truthAnswer(v.equals("ab")); },
                      "true"},
        ValueQuestion{"\"ab\"", "equals(LDString ab)",
                      [](Value& v) { return truthAnswer(v.equals(LDString("ab"))); }, "true"},
        ValueQuestion{"\"1\"", "equals(1.0)", [](Value& v) { return truthAnswer(v.equals(1.0)); }, "false"},
        ValueQuestion{"[1,2,3]", "[5]", [](Value& v) { return lookupResult(v[5]); },
                      "error Error:index out of bounds"},
        ValueQuestion{"[1,2,3]", "[-1]", [](Value& v) { return lookupResult(v[-1]); },
                      "error Error:index out of bounds"},
        ValueQuestion{"[1,2,3]", "[2]", [](Value& v) { return lookupResult(v[2]); }, "3.000000"},
        ValueQuestion{"[1,2,3]", "[\"a\"]", [](Value& v) { return lookupResult(v[LDString("a")]); },
                      "error Error:type mismatch"},
        ValueQuestion{"4", "[0]", [](Value& v) { return lookupResult(v[0]); }, "error Error:type mismatch"},
        ValueQuestion{"{\"a\":1}", "[0]", [](Value& v) { return lookupResult(v[0]); },
                      "error Error:type mismatch"},
        // The shared error value is a value too: asked for a member it answers itself.
        ValueQuestion{"4", "[0][\"x\"]", [](Value& v) { return lookupResult(v[0][LDString("x")]); },
                      "error Error:type mismatch"},
        ValueQuestion{"4", "getKeys().size()", [](Value& v) { return intAnswer(v.getKeys().size()); }, "0"},
        ValueQuestion{"\"s\"", "size()", [](Value& v) { return intAnswer(v.size()); }, "0"},
        ValueQuestion{"[1,[2]]", "size()", [](Value& v) { return intAnswer(v.size()); }, "2"},
        ValueQuestion{"0.5", "text", [](Value& v) { return textOf(v); }, "0.500000"},
        ValueQuestion{"\"say \\\"hi\\\"\"", "text", [](Value& v) { return textOf(v); }, "say \"hi\""},
        // "%f" cut to 31 characters.
        ValueQuestion{"1e40", "text", [](Value& v) { return textOf(v); }, "1000000000000000030378602842700"},
        ValueQuestion{"[1]", "text indented by two blanks",
                      [](Value& v) { return std::string(v.toString(LDString(), LDString("  ")).c_str()); },
                      "  [\n  \t1.000000\n  ]\n"}));

using ValueTest = kinemo::test::LibraryTest;

// Looking up a missing key with [] is not a pure read: it appends the key with the shared null, so
// size() goes from 2 to 3. The list from getKeys() stays at 2, so after such a lookup the two
// counts differ.
TEST_F(ValueTest, MemberLookupGrowsTheMapButNotItsKeyList) {
    const std::string document = "{\"b\":1,\"a\":[true]}";
    Json* json = Json::parseFromBytes(document.data(), static_cast<int>(document.size()));
    ASSERT_NE(json, nullptr);
    Value& map = *json->getRoot();

    // Kept as a reference so that its address can be compared after the lookup. The keys come in
    // document order, "b" before "a", not sorted.
    LDVector<LDString>& keys = map.getKeys();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_STREQ(keys[0].c_str(), "b");
    EXPECT_STREQ(keys[1].c_str(), "a");

    // The cast gives both sides the type Value*, so the macro compares addresses of the same type.
    EXPECT_EQ(&map[LDString("zz")], static_cast<Value*>(Value::NULL_VALUE));
    EXPECT_EQ(map.size(), 3);
    // The appended key is printed although the key list lacks it, so the text form follows the
    // map's entries and not getKeys().
    EXPECT_EQ(textOf(map), "{\n\tb : 1.000000\n\ta : [\n\ttrue\n]\n\n\tzz : NullValue\n}\n");
    // The same address and the old size show that the list was neither replaced nor extended.
    EXPECT_EQ(&map.getKeys(), &keys);
    EXPECT_EQ(map.getKeys().size(), 2);
    // A second lookup finds the appended key instead of appending it again.
    EXPECT_EQ(&map[LDString("zz")], static_cast<Value*>(Value::NULL_VALUE));
    EXPECT_EQ(map.size(), 3);
    EXPECT_EQ(map[LDString("b")].toDouble(0), 1.0);
    delete json;
}

// Each value keeps its own c_str() text, so pointers from different values can be held side by
// side. Another call on the same value ends that guarantee.
TEST_F(ValueTest, CStrStaysValidUntilTheValuesNextCStr) {
    const std::string document = "[0.5,\"x\"]";
    Json* json = Json::parseFromBytes(document.data(), static_cast<int>(document.size()));
    ASSERT_NE(json, nullptr);
    Value& array = *json->getRoot();
    const LDString noIndent;

    const char* number = array[0].c_str(noIndent, noIndent);
    // Printing the array also prints its elements, and this must leave the text behind number
    // untouched.
    const char* whole = array.c_str(noIndent, noIndent);
    // Two calls that must not disturb the pointers held: c_str() on a different element, and
    // toString() on the array itself.
    array[1].c_str(noIndent, noIndent);
    (void)array.toString(noIndent, noIndent);
    EXPECT_STREQ(number, "0.500000");
    EXPECT_STREQ(whole, "[\n\t0.500000\n\tx\n]\n");
    // This is the array's next c_str() call, after which whole may no longer be used, so it comes
    // after the check of whole.
    EXPECT_STREQ(array.c_str(noIndent, LDString("  ")), "  [\n  \t0.500000\n  \tx\n  ]\n");
    delete json;
}

// A plain TEST without the LibraryTest fixture, so that the test decides when the library starts
// and ends.
TEST(ValueConstants, LiveFromInitToDispose) {
    kinemo::Kinemo::init();
    // The pointers are asserted rather than expected, because the checks below dereference them.
    ASSERT_NE(Boolean::TRUE_VALUE, nullptr);
    ASSERT_NE(Boolean::FALSE_VALUE, nullptr);
    ASSERT_NE(Value::ERROR_VALUE, nullptr);
    ASSERT_NE(Value::NULL_VALUE, nullptr);
    ASSERT_NE(Value::dummyKeys2, nullptr);
    EXPECT_TRUE(Boolean::TRUE_VALUE->toBoolean(false));
    EXPECT_FALSE(Boolean::FALSE_VALUE->toBoolean(true));
    EXPECT_TRUE(Value::ERROR_VALUE->isError());
    // This is the text before any lookup has failed. Failed lookups answer with this same object
    // and a text of their own.
    EXPECT_EQ(textOf(*Value::ERROR_VALUE), "ERROR");
    EXPECT_TRUE(Value::NULL_VALUE->isNull());
    EXPECT_EQ(Value::dummyKeys2->size(), 0);
    // The constants are cast to Value* because a braced list in a range-based for needs a single
    // element type.
    for (Value* constant :
         {static_cast<Value*>(Boolean::TRUE_VALUE), static_cast<Value*>(Boolean::FALSE_VALUE),
          static_cast<Value*>(Value::ERROR_VALUE), static_cast<Value*>(Value::NULL_VALUE)}) {
        EXPECT_TRUE(constant->isStatic());
    }
    kinemo::Kinemo::dispose();

    // dispose() must reset the static pointers as well as end the constants' lives. The members
    // are read again here and only compared with null, never followed.
    EXPECT_EQ(Boolean::TRUE_VALUE, nullptr);
    EXPECT_EQ(Boolean::FALSE_VALUE, nullptr);
    EXPECT_EQ(Value::ERROR_VALUE, nullptr);
    EXPECT_EQ(Value::NULL_VALUE, nullptr);
    EXPECT_EQ(Value::dummyKeys2, nullptr);
}

}  // namespace
