/*
 * Captures standard output and compares it, byte for byte, with what the printing functions of
 * UtDebug should write: plain text, numbered error blocks, hex dumps and lists of values.
 */
#include <gtest/gtest.h>

#include <string>

#include "kinemo/type/LDVector.h"
#include "kinemo/util/UtDebug.h"
#include "support/LibraryTest.h"

using kinemo::UtDebug;

namespace {

const char* const BLOCK_END = "*****************************************************************\n";

}  // namespace

TEST(UtDebug, PrintAddsNothingAndPrintlnOneLineBreak) {
    testing::internal::CaptureStdout();
    UtDebug::print("a%d", 1);
    UtDebug::println("b%s", "c");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a1bc\n");
}

TEST(UtDebug, ErrorAndAssertShareOneBlockCounter) {
    testing::internal::CaptureStdout();
    UtDebug::error("first %d", 1);
    UtDebug::error("second");
    // This block carries number 3 although it comes from assertF. The numbers start at 1 only if
    // nothing earlier in the process has printed such a block.
    UtDebug::assertF("Loader.cpp", 42, "third %s", "x");
    const std::string expected =
        std::string("******************** < ERROR[  1] @UtDebug > ********************\n") + "first 1\n" +
        BLOCK_END + "******************** < ERROR[  2] @UtDebug > ********************\n" + "second\n" +
        BLOCK_END + "******************** < ERROR[  3] @UtDebug > ********************\n" + "third x" +
        "\n      @ Loader.cpp : 42\n" + BLOCK_END;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST(UtDebug, DumpByteWrapsAfterSixteenWithAGapAfterEight) {
    char bytes[17];
    // Gives 0x01, 0x11 and so on up to 0xF1; the last value, 16 * 16 + 1 = 257, is cut to 0x01.
    // Where char is signed, the bytes from 0x81 on are negative and must still print as two
    // digits.
    for (int i = 0; i < 17; ++i) bytes[i] = static_cast<char>(i * 16 + 1);
    testing::internal::CaptureStdout();
    UtDebug::dumpByte(bytes, 17);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "01 11 21 31 41 51 61 71   81 91 A1 B1 C1 D1 E1 F1 \n"
              "01 \n");
}

using UtDebugWithLibrary = kinemo::test::LibraryTest;

TEST_F(UtDebugWithLibrary, PrintVectorUShortListsEveryValueWithTheText) {
    kinemo::LDVector<unsigned short> values(nullptr);
    values.push_back(7);
    values.push_back(65535);
    testing::internal::CaptureStdout();
    // The text stands before the line break, so each comma opens the next line.
    UtDebug::printVectorUShort("indices", &values, " <");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "indices\n    7 <\n,65535 <\n,\n");
}
