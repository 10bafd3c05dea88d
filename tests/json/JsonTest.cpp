/*
 * These tests feed texts to the JSON reader and compare the tree it builds, printed in text form,
 * with an expected string. Tables of cases drive the parameterized tests: one for texts that
 * parse, one for texts that fail with a message and a line number, and one for texts placed right
 * before an unreadable page. The remaining tests cover the nesting limit, shared constants, file
 * input, errors that persist and temporary memory. A failed parse prints to standard output, so
 * tests that expect one capture that stream around the parse and end the capture before the next
 * one starts.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kinemo/json/Boolean.h"
#include "kinemo/json/Json.h"
#include "kinemo/json/NullValue.h"
#include "kinemo/json/Value.h"
#include "support/LibraryTest.h"
#include "support/TmpMemoryProbe.h"

using kinemo::Boolean;
using kinemo::Json;
using kinemo::LDString;
using kinemo::Value;

namespace {

// The characters are copied into the std::string within the same full expression, so the result
// does not depend on how long the object returned by toString() lives.
std::string textOf(const Value& value) {
    const LDString noIndent;
    return value.toString(noIndent, noIndent).c_str();
}

// The reader takes its length as an int. The longest fixed text here has 100000 bytes, so the cast
// loses nothing.
int lengthOf(const std::string& text) {
    return static_cast<int>(text.size());
}

// Returning the constant as a Value* gives EXPECT_NE two pointers of the same type to compare.
Value* sharedNull() {
    return Value::NULL_VALUE;
}

// A reader of text whose error line, printed on a failed parse, is kept out of
// the test's output.
Json* quietlyParsed(const std::string& text) {
    // Google Test allows one stdout capture at a time, so a caller must not already be capturing
    // when it calls this helper. The captured text is dropped, and the caller owns the returned
    // reader.
    testing::internal::CaptureStdout();
    Json* json = new Json(text.data(), lengthOf(text));
    testing::internal::GetCapturedStdout();
    return json;
}

// The guard page tests use this row type too. There, tree may also be the error line that a failed
// parse leaves as its root.
struct ReadCase {
    std::string text;
    std::string tree;  // the root's text form
};

class JsonReads : public kinemo::test::LibraryTest, public testing::WithParamInterface<ReadCase> {};

// A root alone does not prove success, because a failed parse leaves one as well. The null error
// message is what tells the two apart.
TEST_P(JsonReads, TextIntoTheTreeItsTextFormShows) {
    const ReadCase& row = GetParam();
    Json* json = quietlyParsed(row.text);
    EXPECT_EQ(json->getErrorMessage(), nullptr) << row.text;
    ASSERT_NE(json->getRoot(), nullptr);
    EXPECT_EQ(textOf(*json->getRoot()), row.tree) << row.text;
    delete json;
}

// In the text form each entry goes on its own line after a tab, and a container ends with a line
// feed of its own. A nested container therefore leaves a blank line: "[1,[2]]" prints as
// "[\n\t1.000000\n\t[\n\t2.000000\n]\n\n]\n". Numbers print with six decimals and strings without
// quotes. A ',' before the closing bracket adds no element, so "[1,2,]" has two. In the last row
// "x: } " is passed over and the array behind it becomes the root.
INSTANTIATE_TEST_SUITE_P(
    Json, JsonReads,
    testing::Values(ReadCase{"{\"a\":1,\"b\":[true,false,null],\"c\":\"x\"}",
                             "{\n\ta : 1.000000\n\tb : [\n\ttrue\n\tfalse\n\tNullValue\n]\n\n\tc : x\n}\n"},
                    ReadCase{"[1,2,]", "[\n\t1.000000\n\t2.000000\n]\n"}, ReadCase{"[]", "[\n]\n"},
                    // Every container hands its children no indent of their own.
                    ReadCase{"[[{\"a\":[1]}]]", "[\n\t[\n\t{\n\ta : [\n\t1.000000\n]\n\n}\n\n]\n\n]\n"},
                    ReadCase{" {} ", "{\n}\n"}, ReadCase{"{\"a\":1,}", "{\n\ta : 1.000000\n}\n"},
                    // Characters between a value and its ',' are skipped: the 2 is lost.
                    ReadCase{"[1 2]", "[\n\t1.000000\n]\n"},
                    // The letters of true, false and null are not examined.
                    ReadCase{"txyz", "true"}, ReadCase{"nope", "NullValue"}, ReadCase{"fals?", "false"},
                    ReadCase{"\"a\\nb\"", "a\nb"}, ReadCase{"\"a\\qb\"", "ab"},
                    ReadCase{"\"\\\"\\/\\\\\\b\\f\\r\\t\"", "\"/\\\b\f\r\t"}, ReadCase{"\"\"", ""},
                    // Line feeds in a string are kept.
                    ReadCase{"\"a\nb\"", "a\nb"},
                    // strtod takes what it can: nothing after a lone '-', exponents, hexadecimal.
                    ReadCase{"-", "0.000000"}, ReadCase{"1e3", "1000.000000"}, ReadCase{"0x10", "16.000000"},
                    ReadCase{".5", "0.500000"}, ReadCase{"-inf", "-inf"},
                    ReadCase{"[1e]", "[\n\t1.000000\n]\n"},
                    // A repeated key keeps its first place and takes the last value.
                    ReadCase{"{\"a\":1,\"b\":2,\"a\":\"z\"}", "{\n\ta : z\n\tb : 2.000000\n}\n"},
                    ReadCase{"{\"a\":]}", "{\n\ta : NullValue\n}\n"},
                    // Whatever follows the first value is not looked at.
                    ReadCase{"[1] ,,{", "[\n\t1.000000\n]\n"}, ReadCase{"x: } [7]", "[\n\t7.000000\n]\n"}));

struct ErrorCase {
    std::string text;
    const char* error;
    int line;  // in the root's error line
};

class JsonErrors : public kinemo::test::LibraryTest, public testing::WithParamInterface<ErrorCase> {};

// A syntax error shows up in four places that have to agree: the false result, the specific
// message, the root and the printed line. The root holds only the line number, while
// getErrorMessage() holds the reason.
TEST_P(JsonErrors, StopWithTheirMessageAndALineNumberedRoot) {
    const ErrorCase& row = GetParam();
    testing::internal::CaptureStdout();
    Json json;
    const bool parsed = json.parseBytes(row.text.data(), lengthOf(row.text));
    const std::string printed = testing::internal::GetCapturedStdout();

    const std::string errorLine = "Json parse error : @line " + std::to_string(row.line) + "\n";
    EXPECT_FALSE(parsed);
    ASSERT_NE(json.getErrorMessage(), nullptr) << row.text;
    EXPECT_STREQ(json.getErrorMessage(), row.error) << row.text;
    ASSERT_NE(json.getRoot(), nullptr);
    EXPECT_TRUE(json.getRoot()->isString());
    // The root is an ordinary string value here. An error value as root is how a missing file or a
    // text without a value is reported, and the static entries answer null for those.
    EXPECT_FALSE(json.getRoot()->isError());
    EXPECT_EQ(textOf(*json.getRoot()), errorLine);
    // The root's text already ends in a line feed and printing adds another, hence the extra "\n".
    EXPECT_EQ(printed, errorLine + "\n");
}

// Maps and arrays share one depth count: "{\"a\":" followed by MAX_NESTING brackets is one level
// too deep, just like MAX_NESTING + 1 brackets alone. The row with 100000 brackets has to end with
// the same message, so depth must stop at the limit however long the text is.
INSTANTIATE_TEST_SUITE_P(
    Json, JsonErrors,
    testing::Values(ErrorCase{"", "illegal end of value", 1}, ErrorCase{"  \n ", "illegal end of value", 2},
                    ErrorCase{"[,1]", "illegal ',' position", 1},
                    ErrorCase{"[1", "illegal end of parseObject", 1},
                    ErrorCase{"[1,", "illegal end of parseObject", 1},
                    ErrorCase{"{\"a\" 1}", "':' not found", 1}, ErrorCase{"tru", "parse true", 1},
                    ErrorCase{"[fals", "parse false", 1}, ErrorCase{"nul", "parse null", 1},
                    ErrorCase{"\"a\\u0041\"", "parse string/unicode escape not supported", 1},
                    ErrorCase{"[\"a\\u0041\",1]", "parse string/unicode escape not supported", 1},
                    ErrorCase{"\"abc", "parse string/illegal end", 1},
                    ErrorCase{"\"abc\\", "parse string/illegal end", 1}, ErrorCase{"{", "key not found", 1},
                    ErrorCase{"{\"a\":1,", "':' not found", 1},
                    ErrorCase{"{\"a\":1", "illegal end of parseObject", 1},
                    ErrorCase{"{:\"a\":1}", "illegal ':' position", 1},
                    ErrorCase{"{\"a\"}:1}", "illegal '}' position", 1},
                    // Line feeds between values count; the error is on the third line.
                    ErrorCase{"[\n1,\n,2]", "illegal ',' position", 3},
                    ErrorCase{"{\n\"a\"\n:\n", "illegal end of value", 4},
                    // The line feed inside the string is not counted.
                    ErrorCase{"[\"a\nb\",\n,]", "illegal ',' position", 2},
                    ErrorCase{std::string(Json::MAX_NESTING + 1, '['), "nesting too deep", 1},
                    ErrorCase{std::string(Json::MAX_NESTING, '{'), "key not found", 1},
                    ErrorCase{"{\"a\":" + std::string(Json::MAX_NESTING, '['), "nesting too deep", 1},
                    ErrorCase{std::string(100000, '['), "nesting too deep", 1}));

using JsonTest = kinemo::test::LibraryTest;

// This is the accepted side of the limit: exactly MAX_NESTING arrays around a 7. One more bracket
// is an error row in the table above.
TEST_F(JsonTest, NestingUpToTheLimitIsRead) {
    const std::string text = std::string(Json::MAX_NESTING, '[') + "7" + std::string(Json::MAX_NESTING, ']');
    Json* json = Json::parseFromBytes(text.data(), lengthOf(text));
    ASSERT_NE(json, nullptr);
    EXPECT_EQ(json->getErrorMessage(), nullptr);
    Value* value = json->getRoot();
    // Each step checks that the level is an array with one element before going into it. The
    // ASSERT forms stop at the first wrong level and report its number, and after MAX_NESTING
    // steps value must be the 7 itself.
    for (int level = 0; level < Json::MAX_NESTING; ++level) {
        ASSERT_TRUE(value->isArray()) << level;
        ASSERT_EQ(value->size(), 1) << level;
        value = &(*value)[0];
    }
    EXPECT_EQ(value->toDouble(0), 7.0);
    delete json;
}

TEST_F(JsonTest, TrueFalseAreSharedAndEveryNullIsTheDocumentsOwn) {
    const std::string text = "{\"a\":1,\"b\":[true,false,null],\"c\":\"x\"}";
    Json* json = Json::parseFromBytes(text.data(), lengthOf(text));
    ASSERT_NE(json, nullptr);
    Value& root = *json->getRoot();
    ASSERT_EQ(root.size(), 3);
    // The literal has to be 1.0, since equals(1) picks another overload and answers false for a
    // number.
    EXPECT_TRUE(root[LDString("a")].equals(1.0));
    EXPECT_TRUE(root[LDString("c")].equals("x"));
    Value& b = root[LDString("b")];
    ASSERT_TRUE(b.isArray());
    // Addresses are compared, not contents: both booleans in the tree must be the library's own
    // constants.
    EXPECT_EQ(&b[0], Boolean::TRUE_VALUE);
    EXPECT_EQ(&b[1], Boolean::FALSE_VALUE);
    // The address is taken while the tree still exists. After release() the root is null and b
    // must not be used, so this pointer is the only way left to reach the null.
    Value* null = &b[2];
    EXPECT_TRUE(null->isNull());
    EXPECT_NE(null, sharedNull());

    // Deleting the tree spares the shared booleans and the document's null,
    // which lives as long as its reader (the sanitizer build catches a use of a
    // deleted value).
    json->release();
    EXPECT_EQ(json->getRoot(), nullptr);
    EXPECT_TRUE(null->isNull());
    EXPECT_TRUE(Boolean::TRUE_VALUE->toBoolean(false));
    EXPECT_FALSE(Boolean::FALSE_VALUE->toBoolean(true));
    // The reader goes last because the document's null, checked just above, belongs to it.
    delete json;
}

// Null is the static entries' answer when the root would be an error value, as for a missing file
// or a text with no value. A syntax error such as "{" still gives a reader, and its root carries
// the error line.
TEST_F(JsonTest, StaticEntriesAnswerNullWithoutAValueOrFile) {
    EXPECT_EQ(Json::parseFromBytes("]", 1), nullptr);
    EXPECT_EQ(Json::parseFromFile("/nonexistent/kinemo.json"), nullptr);

    Json missing;
    EXPECT_FALSE(missing.parseFile("/nonexistent/kinemo.json"));
    EXPECT_STREQ(missing.getErrorMessage(), "file not found error");
    ASSERT_NE(missing.getRoot(), nullptr);
    EXPECT_TRUE(missing.getRoot()->isError());
    EXPECT_EQ(textOf(*missing.getRoot()), "file not found error");

    Json empty;
    EXPECT_FALSE(empty.parseBytes("  ]", 3));
    ASSERT_NE(empty.getRoot(), nullptr);
    EXPECT_TRUE(empty.getRoot()->isError());
    EXPECT_EQ(textOf(*empty.getRoot()), "");
    // No message is set for a text without a value, so a null message does not prove that parsing
    // worked. The false result and isError() on the root do show it.
    EXPECT_EQ(empty.getErrorMessage(), nullptr);

    testing::internal::CaptureStdout();
    Json* open = Json::parseFromBytes("{", 1);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(textOf(*open->getRoot()), "Json parse error : @line 1\n");
    delete open;
}

TEST_F(JsonTest, ParseFromFileReadsTheWholeFile) {
    char path[] = "/tmp/kinemo_json_XXXXXX";
    // mkstemp replaces the X's in place, so path must be a writable array, and afterwards it holds
    // the real file name.
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    const std::string text = "{\"k\":\n[2]}";
    // A short write would leave a truncated file and make the parse result meaningless, so the
    // byte count is asserted first.
    ASSERT_EQ(write(descriptor, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(descriptor);

    Json* json = Json::parseFromFile(path);
    // The file is removed before the next assertion, which could leave the test early and the file
    // behind.
    unlink(path);
    ASSERT_NE(json, nullptr);
    EXPECT_EQ(textOf(*json->getRoot()), "{\n\tk : [\n\t2.000000\n]\n\n}\n");
    // getLine() answers 1 after the single line feed before "[2]", so it counts feeds passed. An
    // error line for a text with one feed says 2 instead.
    EXPECT_EQ(json->getLine(), 1);
    delete json;
}

TEST_F(JsonTest, AnErrorSticksToItsReader) {
    testing::internal::CaptureStdout();
    Json json;
    EXPECT_FALSE(json.parseBytes("[\n,1]", 5));
    EXPECT_FALSE(json.parseBytes("[1]", 3));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(json.getErrorMessage(), "illegal ',' position");
    EXPECT_EQ(textOf(*json.getRoot()), "Json parse error : @line 2\n");
    EXPECT_EQ(printed, "Json parse error : @line 2\n\nJson parse error : @line 2\n\n");
}

TEST_F(JsonTest, FailedAndDuplicateKeyParsesLeaveNoTemporaryBlocksBehind) {
    // The first text breaks off inside nested containers after a key was repeated, so half-built
    // values and a replaced one must both be given back. The third is valid and gives "a" three
    // values, of which two are replaced.
    const std::string texts[] = {
        "{\"a\":[1,\"s\",{\"k\":null,\"m\":[true]}],\"a\":\"x\",\"b\":[\"t\",{\"u\":",
        "[\"a\",\"b\\u0041\"]",
        "{\"a\":{\"b\":[1,2]},\"a\":{\"c\":\"d\"},\"a\":[\"e\"]}",
        "{\"a\":\"x\",\"a\" }",
        "{:\"k\"}",
        std::string(Json::MAX_NESTING + 1, '[')};
    for (const std::string& text : texts) {
        delete quietlyParsed(text);  // the first parse may take lasting blocks
        const int blocksBefore = kinemo::test::tmpBlocksInUse();
        testing::internal::CaptureStdout();
        // Repetition makes a small loss plain: one block lost per parse would raise the count by
        // 1000. A single capture spans all rounds, so the error lines of failing texts stay out of
        // the output.
        for (int round = 0; round < 1000; ++round) delete new Json(text.data(), lengthOf(text));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(kinemo::test::tmpBlocksInUse(), blocksBefore) << text;
    }
}

// Texts that end at the last byte before a page that may not be read: a read
// past the given length faults.
class TextBeforeGuardPage {
public:
    // Two adjacent pages are mapped and access to the second is then removed. If either step
    // fails, base ends up null and nothing stays mapped, so the destructor has nothing to undo.
    TextBeforeGuardPage() : pageSize(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
        void* pages = mmap(nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base = pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
        if (base != nullptr && mprotect(base + pageSize, pageSize, PROT_NONE) != 0) {
            munmap(base, 2 * pageSize);
            base = nullptr;
        }
    }
    ~TextBeforeGuardPage() {
        if (base != nullptr) munmap(base, 2 * pageSize);
    }
    // A copy would hold the same base, and the pages would be unmapped twice.
    TextBeforeGuardPage(const TextBeforeGuardPage&) = delete;
    TextBeforeGuardPage& operator=(const TextBeforeGuardPage&) = delete;

    // Must be true before place() is called, since place() computes its address from base.
    bool ready() const { return base != nullptr; }
    // text copied so that its last byte is the last readable one.
    const char* place(const std::string& text) {
        // With a page of 4096 bytes, the 6 bytes of "12.5e3" start at offset 4090 and end at 4095.
        // The text may not be longer than a page. No terminating zero is copied, so only the
        // length tells the reader where to stop.
        char* start = base + pageSize - text.size();
        std::memcpy(start, text.data(), text.size());
        return start;
    }

private:
    size_t pageSize;
    char* base;
};

class JsonAtTheEndOfReadableMemory : public kinemo::test::LibraryTest,
                                     public testing::WithParamInterface<ReadCase> {};

// memory is declared before json and so is destroyed after it, which keeps the text mapped for the
// reader's whole life.
TEST_P(JsonAtTheEndOfReadableMemory, ReadsNoFurtherThanTheLength) {
    const ReadCase& row = GetParam();
    TextBeforeGuardPage memory;
    ASSERT_TRUE(memory.ready());
    const char* text = memory.place(row.text);
    testing::internal::CaptureStdout();
    Json json(text, lengthOf(row.text));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(json.getRoot(), nullptr);
    EXPECT_EQ(textOf(*json.getRoot()), row.tree) << row.text;
}

// The texts end where a parser is tempted to look one character further: within a number or
// exponent, after a backslash, after a key or inside a literal. strtod, for one, scans on until a
// character does not fit. The 200 ones also show that a number's text form is cut to 31
// characters.
INSTANTIATE_TEST_SUITE_P(Json, JsonAtTheEndOfReadableMemory,
                         testing::Values(ReadCase{"12.5e3", "12500.000000"}, ReadCase{"-0x1p4", "-16.000000"},
                                         ReadCase{"7e", "7.000000"}, ReadCase{"-", "0.000000"},
                                         ReadCase{std::string(200, '1'), "1111111111111111124693512930946"},
                                         ReadCase{"[1,2.5", "Json parse error : @line 1\n"},
                                         ReadCase{"\"ab\\", "Json parse error : @line 1\n"},
                                         ReadCase{"{\"k\"", "Json parse error : @line 1\n"},
                                         ReadCase{"tru", "Json parse error : @line 1\n"}));

}  // namespace
