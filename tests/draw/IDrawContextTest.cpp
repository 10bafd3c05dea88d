/*
 * Checks an IDrawContext straight after construction: it keeps the address of the drawable it was
 * given, is available and in range, and has a base opacity of 1.
 */
#include <gtest/gtest.h>

#include "kinemo/draw/IDrawContext.h"
#include "support/LibraryTest.h"
#include "support/TestDrawable.h"

namespace kinemo {
namespace test {
namespace {

class IDrawContextTest : public kinemo::test::LibraryTest {};

TEST_F(IDrawContextTest, FreshContextIsAvailableWithParentOpacityOne) {
    TestDrawable drawable("DRAWABLE", 500);
    IDrawContext context(&drawable);

    EXPECT_EQ(context.drawData, &drawable);
    EXPECT_TRUE(context.available);
    EXPECT_EQ(context.baseOpacity, 1.0f);
    EXPECT_FALSE(context.outOfRange);
}

}  // namespace
}  // namespace test
}  // namespace kinemo
