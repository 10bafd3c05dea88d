/*
 * Checks a string class that carries a hash along with its text. Comparing two strings takes the
 * hash into account, so appending and assigning have to bring it up to date. An unset string has
 * the hash -1, which keeps it apart from an empty one with hash 0. The last test limits memory to
 * see what a failed allocation leaves behind.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kinemo/memory/UtMemory.h"
#include "kinemo/type/LDString.h"
#include "support/LibraryTest.h"
#include "support/RationedMemoryHolder.h"

using kinemo::LDString;
using kinemo::RefString;

namespace {

using LDStringTest = kinemo::test::LibraryTest;

}  // namespace

// The hash is the sum of byte k times 31^k: for "abc" that is 97 + 98 * 31 + 99 * 961 = 98274.
TEST_F(LDStringTest, HashWeighsTheFirstByteLowest) {
    EXPECT_EQ(LDString("abc").getHashcode(), 98274);
    EXPECT_EQ(LDString("").getHashcode(), 0);
    EXPECT_EQ(LDString("a").getHashcode(), 97);
    EXPECT_EQ(LDString::calcHashcode("ab", 2), 97 + 98 * 31);
    EXPECT_EQ(LDString("\xff").getHashcode(), 255);  // bytes are unsigned
    // Long strings wrap in 32 bits: the sum of byte x 31^k is 2500133252 modulo
    // 2^32 (worked out apart from the code, both as that sum and from the last
    // byte forward), read as a signed int.
    EXPECT_EQ(LDString("PARAM_EYE_BALL_FORM").getHashcode(), -1794834044);
}

TEST_F(LDStringTest, DefaultAndEmptyDifferInBufferAndHash) {
    LDString unset;
    LDString empty("", nullptr);
    EXPECT_EQ(unset.length(), 0);
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(unset.getHashcode(), -1);
    EXPECT_EQ(empty.getHashcode(), 0);
    EXPECT_STREQ(unset.c_str(), "");
    EXPECT_FALSE(unset == empty);
    EXPECT_TRUE(unset == "");  // the text comparison ignores the hash
    // A null text counts as empty, not as unset, so the hash is 0.
    EXPECT_EQ(LDString(static_cast<const char*>(nullptr)).getHashcode(), 0);

    LDString copyOfUnset(unset);
    EXPECT_EQ(copyOfUnset.getHashcode(), -1);
    EXPECT_TRUE(copyOfUnset == unset);

    empty.clear();
    EXPECT_EQ(empty.getHashcode(), -1);
    EXPECT_TRUE(empty == unset);
}

TEST_F(LDStringTest, EqualityNeedsEqualBytesEvenWhenHashesMatch) {
    LDString first("aB");
    LDString second("BC");  // 97 + 31 * 66 == 66 + 31 * 67
    // Both hashes are 2143, so only the byte comparison can tell the two apart.
    ASSERT_EQ(first.getHashcode(), second.getHashcode());
    EXPECT_FALSE(first == second);
    EXPECT_FALSE(first == "BC");
    EXPECT_TRUE(first == LDString("aB", kinemo::UtMemory::staticMemoryParam));
    EXPECT_TRUE(first == "aB");
    EXPECT_FALSE(first == "aBc");
}

// Unsigned bytes decide: "B" is 66 against 97 for "a", and 0xe0 is 224 against 122 for "z", where
// a signed char would be negative. A text comes after its own prefix.
TEST_F(LDStringTest, OrderingIsBytewise) {
    EXPECT_TRUE(LDString("abc") < LDString("abd"));
    EXPECT_TRUE(LDString("abc") > LDString("ab"));
    EXPECT_FALSE(LDString("abc") > LDString("abc"));
    EXPECT_FALSE(LDString("abc") < "abc");
    EXPECT_TRUE(LDString("B") < "a");
    EXPECT_TRUE(LDString("\xe0") > "z");  // bytes above 127 order after ASCII
    EXPECT_TRUE(LDString() < "a");
    EXPECT_FALSE(LDString() < LDString(""));
}

TEST_F(LDStringTest, AppendingRecomputesTheHash) {
    LDString text("abc");
    text.append("defgh", 3);
    EXPECT_STREQ(text.c_str(), "abcdef");
    EXPECT_EQ(text.length(), 6);
    EXPECT_EQ(text.getHashcode(), LDString("abcdef").getHashcode());

    LDString repeated("ab");
    repeated.append(3, 'x');
    EXPECT_STREQ(repeated.c_str(), "abxxx");

    LDString joined = LDString("head") + "_" + LDString("tail");
    EXPECT_STREQ(joined.c_str(), "head_tail");
    EXPECT_EQ(joined.getHashcode(), LDString("head_tail").getHashcode());

    LDString unset;
    unset += "x";
    EXPECT_STREQ(unset.c_str(), "x");
    // 120 is the byte "x" alone: the -1 of the unset string must not leak into the sum.
    EXPECT_EQ(unset.getHashcode(), 120);
}

TEST_F(LDStringTest, AssignmentCopiesTextAndHashAlsoFromItself) {
    LDString target("old");
    LDString unset;
    target = unset;
    EXPECT_EQ(target.getHashcode(), -1);
    EXPECT_STREQ(target.c_str(), "");

    target = "ANGLE";
    EXPECT_EQ(target.getHashcode(), LDString("ANGLE").getHashcode());
    target = target;
    // The source would be lost if the old buffer were released or overwritten before the copy.
    target = target.c_str() + 1;  // text inside its own buffer
    EXPECT_STREQ(target.c_str(), "NGLE");
    EXPECT_EQ(target.getHashcode(), LDString("NGLE").getHashcode());

    target += target;
    EXPECT_STREQ(target.c_str(), "NGLENGLE");
}

TEST_F(LDStringTest, BuiltFromAViewOrAnAdoptedBuffer) {
    const char file[] = "xxPARAM_ANGLE_Xyy";
    // The 13 bytes of the view are followed by "yy", not by a terminator, so the length alone ends
    // the text.
    LDString fromView(RefString(file + 2, 13));
    EXPECT_STREQ(fromView.c_str(), "PARAM_ANGLE_X");
    EXPECT_EQ(fromView.getHashcode(), LDString("PARAM_ANGLE_X").getHashcode());

    // Three bytes of text and one for the terminator: the "?" has to be overwritten with 0, and
    // the equal pointers show that the text was not copied.
    char* block = static_cast<char*>(kinemo::UtMemory::malloc_exe(nullptr, 4));
    memcpy(block, "abc?", 4);
    LDString adopted(block, 3, true, nullptr);
    EXPECT_EQ(adopted.c_str(), block);
    EXPECT_STREQ(adopted.c_str(), "abc");
    EXPECT_EQ(adopted.getHashcode(), 98274);
}

TEST_F(LDStringTest, EveryConstructorTakesTheNextSerialNumber) {
    // Numbers are compared relative to the counter, since strings built earlier in the process
    // have moved it. A temporary string among the three below would shift them.
    const int before = LDString::totalInstanceNo;
    LDString first;
    LDString second("b");
    LDString third(second);
    EXPECT_EQ(first.getInstanceNo(), before);
    EXPECT_EQ(second.getInstanceNo(), before + 1);
    EXPECT_EQ(third.getInstanceNo(), before + 2);
    EXPECT_EQ(LDString::totalInstanceNo, before + 3);
}

TEST_F(LDStringTest, WithoutMemoryAStringHasNoBufferAndAppendChangesNothing) {
    // One allocation is granted. The first string uses it, so both the append and the second
    // string go without.
    kinemo::test::RationedMemory memory(1);
    LDString text("ab", memory.memoryParam());
    EXPECT_STREQ(text.c_str(), "ab");

    text.append("cd", 2);
    EXPECT_STREQ(text.c_str(), "ab");
    EXPECT_EQ(text.getHashcode(), LDString("ab").getHashcode());

    LDString starved("abc", memory.memoryParam());
    EXPECT_EQ(starved.length(), 0);
    EXPECT_EQ(starved.getHashcode(), -1);
    EXPECT_STREQ(starved.c_str(), "");
}
