/*
 * Checks how text printed through UtDebug is cut into lines, given a level and delivered to a
 * handler, to nobody or to standard output, and how the last error text is kept. The tests install
 * a recorder with Kinemo::setLogHandler, print, then compare what arrived with a full expected
 * list. The handler is shared by the whole process, so the fixture puts the default back after
 * each test. The fixture does not reset the error number or the kept message, and the tests expect
 * a fresh start (ERROR[  1], an empty message), so each needs a process of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/util/UtDebug.h"

using kinemo::Kinemo;
using kinemo::UtDebug;

namespace {

struct LogLine {
    int level;
    std::string text;
    bool operator==(const LogLine& other) const { return level == other.level && text == other.text; }
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison shows level and text
// instead of raw bytes.
void PrintTo(const LogLine& line, std::ostream* out) {
    *out << "{" << line.level << ", \"" << line.text << "\"}";
}

// user must be the vector given to setLogHandler; the text is copied into a string, so the record
// does not depend on the library's buffer afterwards.
void recordLine(int level, const char* text, void* user) {
    static_cast<std::vector<LogLine>*>(user)->push_back(LogLine{level, text});
}

// The number counts error blocks and is padded to three columns.
const char* const HEAD_1 = "******************** < ERROR[  1] @UtDebug > ********************";
const char* const HEAD_2 = "******************** < ERROR[  2] @UtDebug > ********************";
const char* const HEAD_3 = "******************** < ERROR[  3] @UtDebug > ********************";
const char* const FOOT = "*****************************************************************";

// Restores the default handler whatever the test did.
class KinemoLog : public testing::Test {
protected:
    // The recording vectors are locals of the test bodies, so the handler must not stay installed
    // after a test: a later line would go through a dangling pointer.
    void TearDown() override { Kinemo::setLogHandler(&Kinemo::standardOutputLogHandler, nullptr); }
};

}  // namespace

TEST_F(KinemoLog, HandlerReceivesEveryLineWithItsLevelAndNothingReachesStandardOutput) {
    std::vector<LogLine> lines;
    Kinemo::setLogHandler(&recordLine, &lines);
    testing::internal::CaptureStdout();

    Kinemo::init();
    // The count goes to 2 and only an error block comes out; the two dispose calls below bring it
    // back to 1 (reported) and then 0 (silent).
    Kinemo::init();
    UtDebug::print("x=%d ", 1);
    UtDebug::println("y");
    UtDebug::warning("careful %s", "now");
    // The cast is needed because 0xAB does not fit a signed char, and braces refuse the narrowing.
    const char bytes[] = {0x01, static_cast<char>(0xAB)};
    UtDebug::dumpByte(bytes, 2);
    // The message's own newline adds to the one that ends the block's text, hence the empty line
    // before FOOT in the expected list.
    UtDebug::error("bad %s\n", "thing");
    UtDebug::assertF("Loader.cpp", 42, "odd");
    Kinemo::dispose();
    Kinemo::dispose();
    // A line begun for a handler is finished there when the handler changes.
    UtDebug::print("tail");
    Kinemo::setLogHandler(nullptr, nullptr);

    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::vector<LogLine> expected = {
        {Kinemo::LOG_INFO, "Kinemo version 2.0.02 for Android"},
        {Kinemo::LOG_ERROR, HEAD_1},
        {Kinemo::LOG_ERROR, "Kinemo::init() skipped , already initialized."},
        {Kinemo::LOG_ERROR, FOOT},
        // A line made of a debug and an informational piece is informational.
        {Kinemo::LOG_INFO, "x=1 y"},
        {Kinemo::LOG_WARNING, "careful now"},
        {Kinemo::LOG_DEBUG, "01 AB "},
        {Kinemo::LOG_ERROR, HEAD_2},
        {Kinemo::LOG_ERROR, "bad thing"},
        {Kinemo::LOG_ERROR, ""},
        {Kinemo::LOG_ERROR, FOOT},
        {Kinemo::LOG_ERROR, HEAD_3},
        {Kinemo::LOG_ERROR, "odd"},
        {Kinemo::LOG_ERROR, "      @ Loader.cpp : 42"},
        {Kinemo::LOG_ERROR, FOOT},
        {Kinemo::LOG_INFO, "Kinemo::dispose() skipped , init count:1."},
        {Kinemo::LOG_DEBUG, "tail"},
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(KinemoLog, NullHandlerSilencesTheLibraryAndTheDefaultPrintsAgain) {
    Kinemo::setLogHandler(nullptr, nullptr);
    testing::internal::CaptureStdout();
    Kinemo::init();
    // Silenced errors still update the kept message, as the last check shows.
    UtDebug::error("lost %d", 3);
    UtDebug::println("unseen");
    Kinemo::dispose();
    Kinemo::setLogHandler(&Kinemo::standardOutputLogHandler, nullptr);
    UtDebug::println("back");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "back\n");
    EXPECT_STREQ(Kinemo::getErrorMessage(), "lost 3");
}

TEST_F(KinemoLog, ErrorMessageIsKeptNextToTheCodeAndSurvivesReadingIt) {
    EXPECT_STREQ(Kinemo::getErrorMessage(), "");
    testing::internal::CaptureStdout();
    Kinemo::setError(2000);
    // Both trailing newlines are missing from the kept message.
    UtDebug::error("version %d too new\n\n", 11);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Kinemo::getError(), 2000u);
    // Reading the code clears it to 0, while the text stays readable.
    EXPECT_EQ(Kinemo::getError(), 0u);
    EXPECT_STREQ(Kinemo::getErrorMessage(), "version 11 too new");
    // Informational lines and warnings leave it alone.
    testing::internal::CaptureStdout();
    UtDebug::warning("not an error");
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(Kinemo::getErrorMessage(), "version 11 too new");
}

TEST_F(KinemoLog, LongTextIsPrintedWholeAndReachesTheHandlerInPieces) {
    const std::string longText(1500, 'a');
    testing::internal::CaptureStdout();
    UtDebug::error("%s", longText.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(HEAD_1) + "\n" + longText + "\n" + FOOT + "\n");
    EXPECT_EQ(std::string(Kinemo::getErrorMessage()), longText.substr(0, UtDebug::MAX_ERROR_MESSAGE_LENGTH));

    std::vector<LogLine> lines;
    Kinemo::setLogHandler(&recordLine, &lines);
    UtDebug::println("%s", longText.c_str());
    // A piece holds at most 1023 characters, so 1500 arrive as 1023 + 477, both with the level of
    // the one call.
    const std::vector<LogLine> expected = {{Kinemo::LOG_INFO, longText.substr(0, 1023)},
                                           {Kinemo::LOG_INFO, longText.substr(1023)}};
    EXPECT_EQ(lines, expected);
}

namespace {

// Printing from inside the handler would recurse without end if the library passed the nested line
// on.
void printAgain(int level, const char* text, void* user) {
    recordLine(level, text, user);
    UtDebug::println("from the handler");
}

}  // namespace

TEST_F(KinemoLog, WhatTheHandlerPrintsThroughTheLibraryIsDropped) {
    std::vector<LogLine> lines;
    Kinemo::setLogHandler(&printAgain, &lines);
    testing::internal::CaptureStdout();
    UtDebug::println("one");
    UtDebug::println("two");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // "two" arrives as well, so the drop lasts only as long as the handler call.
    const std::vector<LogLine> expected = {{Kinemo::LOG_INFO, "one"}, {Kinemo::LOG_INFO, "two"}};
    EXPECT_EQ(lines, expected);
}
