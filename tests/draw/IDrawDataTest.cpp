/*
 * Checks how drawables read, store and blend the data they share. The reading tests build bytes
 * with a ModelWriter, end them with a marker int and pass them through TestDrawable::readV2, so a
 * marker that comes back intact shows that the base consumed its own bytes and no more. The
 * blending test skips the reader: it sets keys directly, gets a context from init, then moves
 * PARAM_X and calls setupInterpolate, looking at the results in that context.
 */
#include <gtest/gtest.h>

#include "kinemo/draw/IDrawContext.h"
#include "kinemo/draw/IDrawData.h"
#include "kinemo/id/BaseDataID.h"
#include "kinemo/id/DrawDataID.h"
#include "kinemo/io/BReader.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/param/PivotManager.h"
#include "support/BaseFieldsWriter.h"
#include "support/LibraryTest.h"
#include "support/TestDrawable.h"
#include "support/TestModelBuilder.h"

namespace kinemo {
namespace test {
namespace {

class IDrawDataTest : public kinemo::test::LibraryTest {
protected:
    // Reads a drawable base from writer's bytes into drawable, then a marker int.
    void read(TestDrawable& drawable, const ModelWriter& writer) {
        BReader reader(writer.getData(), writer.getSize());
        reader.setFormatVersion(10);
        drawable.readV2(reader, UtMemory::tmpMemoryParam);
        marker = reader.readInt();
        errorCount = reader.getErrors().size();
    }
    int marker = 0;
    // Starts at -1, which no finished read can leave, so a count of 0 proves that a read took
    // place.
    int errorCount = -1;
};

TEST_F(IDrawDataTest, DrawOrderRangeStartsAtFiveHundredAndOnlyWidens) {
    EXPECT_EQ(IDrawData::totalMinOrder, 500);
    EXPECT_EQ(IDrawData::totalMaxOrder, 500);
    // The range is static and carries over from case to case, so the order of the rows matters:
    // {400, 600} leaves 300 to 700 alone, and {800} then raises only the upper end.
    struct Case {
        std::vector<int> drawOrders;
        int min, max;
    } cases[] = {{{300, 700}, 300, 700}, {{400, 600}, 300, 700}, {{}, 300, 700}, {{800}, 300, 800}};
    for (const Case& c : cases) {
        ModelWriter writer;
        std::vector<float> opacities(c.drawOrders.size(), 1.0f);
        writeDrawableBase(writer, "MESH", "", {{"PARAM_X", {0.0f, 1.0f}}}, c.drawOrders, opacities);
        writer.writeInt(0x1234);
        TestDrawable drawable("UNSET", 500);

        read(drawable, writer);

        EXPECT_EQ(marker, 0x1234);
        EXPECT_EQ(IDrawData::totalMinOrder, c.min);
        EXPECT_EQ(IDrawData::totalMaxOrder, c.max);
    }
}

TEST_F(IDrawDataTest, ReadsTheBaseFieldsInFileOrder) {
    ModelWriter writer;
    // Two pivots on PARAM_X times three on PARAM_Y give 2 x 3 = 6 combinations, hence six draw
    // orders and six opacities.
    writeDrawableBase(writer, "MESH", "ARM", {{"PARAM_X", {0.0f, 1.0f}}, {"PARAM_Y", {-1.0f, 0.0f, 1.0f}}},
                      {10, 20, 30, 40, 50, 60}, {1.0f, 0.5f, 0.25f, 0.0f, 0.5f, 1.0f});
    writer.writeInt(0x1234);
    TestDrawable drawable("UNSET", 500);

    read(drawable, writer);

    EXPECT_EQ(marker, 0x1234);
    EXPECT_EQ(errorCount, 0);
    EXPECT_EQ(drawable.getDrawDataID(), DrawDataID::getID(LDString("MESH")));
    EXPECT_EQ(drawable.getTargetBaseDataID(), BaseDataID::getID(LDString("ARM")));
    ASSERT_NE(drawable.getPivotManager(), nullptr);
    EXPECT_EQ(drawable.getPivotManager()->getParamPivotsCount(), 2);
    ASSERT_NE(drawable.getPivotDrawOrder(), nullptr);
    ASSERT_EQ(drawable.getPivotDrawOrder()->size(), 6);
    EXPECT_EQ((*drawable.getPivotDrawOrder())[5], 60);
    ASSERT_NE(drawable.getPivotOpacity(), nullptr);
    ASSERT_EQ(drawable.getPivotOpacity()->size(), 6);
    EXPECT_EQ((*drawable.getPivotOpacity())[2], 0.25f);
    EXPECT_TRUE(drawable.needTransform());
}

// A field that meets an object of the wrong kind ends up null, yet the object's bytes are still
// consumed, as the draw orders and the marker after it show.
TEST_F(IDrawDataTest, ObjectsOfAnotherKindLeaveTheirFieldsNull) {
    ModelWriter writer;
    writer.writeBaseDataID("MESH");        // a deformer name where the drawable's own belongs
    writer.writeParamID("ARM");            // a parameter name where the parent belongs
    writer.writeFloatArrayObject({1.0f});  // no pivot manager
    writer.writeInt(0);
    writer.writeIntArray({300, 700});
    writer.writeFloatArray({1.0f, 1.0f});
    writer.writeInt(0x1234);
    TestDrawable drawable("UNSET", 500);

    read(drawable, writer);

    EXPECT_EQ(drawable.getDrawDataID(), nullptr);
    EXPECT_EQ(drawable.getTargetBaseDataID(), nullptr);
    EXPECT_EQ(drawable.getPivotManager(), nullptr);
    ASSERT_NE(drawable.getPivotDrawOrder(), nullptr);
    EXPECT_EQ(drawable.getPivotDrawOrder()->size(), 2);
    EXPECT_EQ(marker, 0x1234);
}

TEST_F(IDrawDataTest, NeedTransformOnlyForARealParentDeformer) {
    TestDrawable onCanvas("ON_CANVAS", 500);
    TestDrawable onCanvasByName("ON_CANVAS_BY_NAME", 500);
    TestDrawable onDeformer("ON_DEFORMER", 500);
    // Naming DST_BASE as the target counts as having no parent deformer, just like leaving the
    // target unset.
    onCanvasByName.setTargetBaseDataID(BaseDataID::getID(LDString("DST_BASE")));
    onDeformer.setTargetBaseDataID(BaseDataID::getID(LDString("ARM")));

    EXPECT_FALSE(onCanvas.needTransform());
    EXPECT_FALSE(onCanvasByName.needTransform());
    EXPECT_TRUE(onDeformer.needTransform());
}

// A drawable with draw-order keys 400, 600 and opacity keys 0, 1 at pivots 0 and 1
// of PARAM_X, blended through the base in a context of its own.
class IDrawDataBlendTest : public kinemo::test::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        ctx = new (UtMemory::tmpMemoryParam) ModelContext(nullptr);
        drawable = new (UtMemory::tmpMemoryParam) TestDrawable("MESH", 500);
        drawable->setKeys(makeTestPivots({{"PARAM_X", {0.0f, 1.0f}}}), makeTestKeys<int>({400, 600}),
                          makeTestKeys<float>({0.0f, 1.0f}));
        context = drawable->init(*ctx);
    }
    void TearDown() override {
        // Frees in reverse order of creation: the context came from the drawable, which was
        // initialised with ctx.
        delete context;
        delete drawable;
        delete ctx;
        LibraryTest::TearDown();
    }
    void blendAt(float x) {
        ctx->setParamFloat(ctx->getParamIndex(ParamID::getID("PARAM_X")), x);
        drawable->setupInterpolate(*ctx, context);
    }
    ModelContext* ctx = nullptr;
    TestDrawable* drawable = nullptr;
    IDrawContext* context = nullptr;
};

TEST_F(IDrawDataBlendTest, OpacityIsBlendedOnlyWhileTheParametersAreInRange) {
    // Halfway between the keys: 400 + 0.5 x (600 - 400) = 500 for the draw order and 0.5 for the
    // opacity.
    blendAt(0.5f);
    EXPECT_FALSE(context->outOfRange);
    EXPECT_EQ(context->interpolatedDrawOrder, 500);
    EXPECT_EQ(context->interpolatedOpacity, 0.5f);

    // Beyond the last pivot at 1 the draw order stops at its last key, 600, while the opacity is
    // left as the call before set it, 0.5. The expected value therefore depends on the order of
    // these calls.
    blendAt(2.0f);
    EXPECT_TRUE(context->outOfRange);
    EXPECT_EQ(context->interpolatedDrawOrder, 600);
    EXPECT_EQ(context->interpolatedOpacity, 0.5f);

    blendAt(0.25f);
    EXPECT_FALSE(context->outOfRange);
    EXPECT_EQ(context->interpolatedDrawOrder, 450);
    EXPECT_EQ(context->interpolatedOpacity, 0.25f);
}

}  // namespace
}  // namespace test
}  // namespace kinemo
