/*
 * Tests prefix matching, a float scanner that works with a length and a start index, and
 * printf-style formatting into an LDString. The first two run through tables of cases, and a
 * failure prints the text of its case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kinemo/util/UtString.h"
#include "support/LibraryTest.h"

using kinemo::LDString;
using kinemo::UtString;

TEST(UtString, StartsWithNeedsTheWholePrefix) {
    struct Case {
        const char* text;
        const char* prefix;
        bool expected;
    };
    const Case cases[] = {
        {"abc", "", true},    {"", "", true},        {"abc", "ab", true}, {"abc", "abc", true},
        {"ab", "abc", false}, {"abc", "abd", false}, {"", "a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UtString::startsWith(c.text, c.prefix), c.expected) << c.text << " / " << c.prefix;
    }
}

TEST(UtString, StrToFloatTable) {
    struct Case {
        const char* text;
        int length;
        int start;
        float expected;
        int expectedEnd;
    };
    // The end is the index after the last character used, or -1 if nothing was read: "12a" stops
    // at 2, and "x-7," from index 1 stops at 3. A lone minus or point counts as read, so it ends
    // at 1.
    const Case cases[] = {
        {"-", 1, 0, -0.0f, 1},                                    // lone minus: -0
        {"abc", 3, 0, 0.0f, -1},                                  // nothing read
        {"3.25x", 5, 0, 3.0f + 2 * 0.1f + 5 * (0.1f * 0.1f), 4},  // single-precision steps
        {"12", 1, 0, 1.0f, 1},                                    // the length bounds the scan
        {"12a", 3, 0, 12.0f, 2},
        {".", 1, 0, 0.0f, 1},  // lone point
        {".5", 2, 0, 0.5f, 2},
        {"-1.5", 4, 0, -1.5f, 4},
        {"x-7,", 4, 1, -7.0f, 3},  // from a start index
        {"+1", 2, 0, 0.0f, -1},    // no plus sign
        {"1e5", 3, 0, 1.0f, 1},    // no exponent
        {"7", 1, 1, 0.0f, -1},     // start at the length
    };
    for (const Case& c : cases) {
        // No case expects 999, so a call that leaves the end unset fails.
        int end = 999;
        const float value = UtString::strToFloat(c.text, c.length, c.start, &end);
        EXPECT_EQ(value, c.expected) << c.text;
        // -0.0f == 0.0f holds, so only the sign bit tells the two apart.
        EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << c.text;
        EXPECT_EQ(end, c.expectedEnd) << c.text;
    }
}

using UtStringWithLibrary = kinemo::test::LibraryTest;

TEST_F(UtStringWithLibrary, ToStringFormatsShortAndLongTextWhole) {
    const LDString shortText = UtString::toString("[%d] ", 7);
    EXPECT_STREQ(shortText.c_str(), "[7] ");
    EXPECT_EQ(shortText.length(), 4);
    EXPECT_EQ(shortText.getHashcode(), LDString("[7] ").getHashcode());

    const std::string longPart(600, 'q');
    const LDString longText = UtString::toString("<%s|%d>", longPart.c_str(), 12);
    EXPECT_EQ(std::string(longText.c_str()), "<" + longPart + "|12>");
    // The brackets and the bar add 3 and the number adds 2 to the 600 letters.
    EXPECT_EQ(longText.length(), 605);
}
