/*
 * Checks the state an IBaseContext has right after construction from a deformer: it points back to
 * that deformer, counts as usable, and its scale and opacities start at 1, the neutral factor for
 * multiplication.
 */
#include <gtest/gtest.h>

#include "kinemo/base/IBaseContext.h"
#include "support/LibraryTest.h"
#include "support/TestDeformer.h"

namespace kinemo {
namespace test {
namespace {

class IBaseContextTest : public kinemo::test::LibraryTest {};

TEST_F(IBaseContextTest, FreshContextIsAvailableInRangeWithUnitScaleAndOpacities) {
    TestDeformer deformer("DEFORMER", nullptr);
    IBaseContext context(&deformer);

    EXPECT_EQ(context.baseData, &deformer);
    EXPECT_TRUE(context.available);
    EXPECT_FALSE(context.outOfRange);
    EXPECT_EQ(context.totalScale, 1.0f);
    EXPECT_EQ(context.interpolatedOpacity, 1.0f);
    EXPECT_EQ(context.totalOpacity, 1.0f);
}

}  // namespace
}  // namespace test
}  // namespace kinemo
