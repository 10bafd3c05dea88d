/*
 * Checks that UtArray stores its number arguments as floats and prints points in rows with
 * fixed-width columns.
 */
#include <gtest/gtest.h>

#include "kinemo/memory/UtMemory.h"
#include "kinemo/util/UtArray.h"
#include "support/LibraryTest.h"

using kinemo::UtArray;

using UtArrayTest = kinemo::test::LibraryTest;

TEST_F(UtArrayTest, FloatArrayNarrowsTheArgumentsInOrder) {
    float* values = UtArray::floatArray(nullptr, 3, 1.5, 0.1, -2.0);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[0], 1.5f);
    // The argument 0.1 is a double; the stored value has to equal the nearest float, 0.1f, which
    // is not the same number as 0.1.
    EXPECT_EQ(values[1], 0.1f);
    EXPECT_EQ(values[2], -2.0f);
    kinemo::UtMemory::free_exe(values);
}

TEST(UtArray, DumpPointsPrintsOneRowALine) {
    float points[] = {1.0f, -2.5f, 10.125f, 0.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    testing::internal::CaptureStdout();
    UtArray::dumpPoints(points, 2, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "(  1.000 ,  -2.500) , ( 10.125 ,   0.000) , \n"
              "(  3.000 ,   4.000) , (  5.000 ,   6.000) , \n"
              "\n");
}
