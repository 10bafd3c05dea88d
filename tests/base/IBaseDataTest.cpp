/*
 * Tests the base part of a deformer through TestDeformer: whether it needs a parent transform, how
 * its identifiers and opacity keys are read, and how interpolateOpacity() turns those keys into
 * one opacity. The read tests append a marker int to the written bytes, so reading too much or too
 * little shows as a wrong marker. The opacity tests take parameter values from a ModelContext and
 * receive the result in an IBaseContext.
 */
#include <gtest/gtest.h>

#include "kinemo/base/IBaseContext.h"
#include "kinemo/base/IBaseData.h"
#include "kinemo/id/BaseDataID.h"
#include "kinemo/io/BReader.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelContext.h"
#include "support/BaseFieldsWriter.h"
#include "support/LibraryTest.h"
#include "support/TestDeformer.h"
#include "support/TestModelBuilder.h"

namespace kinemo {
namespace test {
namespace {

class IBaseDataTest : public kinemo::test::LibraryTest {};

// A null parent and the canvas name DST_BASE both mean that no deformer stands above this one, so
// neither needs a transform.
TEST_F(IBaseDataTest, NeedTransformOnlyForARealParentDeformer) {
    struct Case {
        const char* parent;
        bool expected;
    } cases[] = {{nullptr, false}, {"DST_BASE", false}, {"PARENT", true}};
    for (const Case& c : cases) {
        TestDeformer deformer("DEFORMER", c.parent);
        EXPECT_EQ(deformer.needTransform(), c.expected) << (c.parent ? c.parent : "null");
    }
}

TEST_F(IBaseDataTest, NeedTransformInternsTheCanvasNameOnFirstUse) {
    // Guards the premise: had the set-up already interned the name, the check at the end would
    // pass without needTransform() having done it.
    ASSERT_EQ(BaseDataID::dstBaseId, nullptr);
    TestDeformer deformer("DEFORMER", "PARENT");

    EXPECT_TRUE(deformer.needTransform());

    ASSERT_NE(BaseDataID::dstBaseId, nullptr);
    EXPECT_STREQ(BaseDataID::dstBaseId->c_str(), "DST_BASE");
}

// Reads a deformer base (identifiers, then from version 10 the opacity keys)
// written for formatVersion, followed by a marker int.
struct ReadCase {
    int formatVersion;
    bool hasOpacity;
};

class IBaseDataReadTest : public kinemo::test::LibraryTest {
protected:
    // The format version must be set before readV2_opacity(), since it decides whether that call
    // consumes any bytes. The two calls follow the order in which the fields were written.
    void read(TestDeformer& deformer, const ModelWriter& writer, int formatVersion) {
        BReader reader(writer.getData(), writer.getSize());
        reader.setFormatVersion(formatVersion);
        deformer.readV2(reader, UtMemory::tmpMemoryParam);
        deformer.readV2_opacity(reader, UtMemory::tmpMemoryParam);
        marker = reader.readInt();
        errorCount = reader.getErrors().size();
    }
    int marker = 0;
    int errorCount = -1;
};

TEST_F(IBaseDataReadTest, OpacityKeysAreReadFromFormatVersionTenOn) {
    const ReadCase cases[] = {{8, false}, {9, false}, {10, true}};
    for (const ReadCase& c : cases) {
        ModelWriter writer;
        writeDeformerBase(writer, "ARM", "BODY");
        // For versions 8 and 9 the marker follows the identifiers directly, so a reader that
        // looked for keys there would swallow it.
        if (c.hasOpacity) writeDeformerOpacity(writer, {0.25f, 0.75f});
        writer.writeInt(0x1234);
        TestDeformer deformer("UNSET", nullptr);

        read(deformer, writer, c.formatVersion);

        EXPECT_EQ(deformer.getBaseDataID(), BaseDataID::getID(LDString("ARM")));
        EXPECT_EQ(deformer.getTargetBaseDataID(), BaseDataID::getID(LDString("BODY")));
        EXPECT_EQ(marker, 0x1234) << "version " << c.formatVersion;
        EXPECT_EQ(errorCount, 0);
        if (c.hasOpacity) {
            ASSERT_NE(deformer.getPivotOpacity(), nullptr);
            ASSERT_EQ(deformer.getPivotOpacity()->size(), 2);
            EXPECT_EQ((*deformer.getPivotOpacity())[0], 0.25f);
            EXPECT_EQ((*deformer.getPivotOpacity())[1], 0.75f);
        } else {
            EXPECT_EQ(deformer.getPivotOpacity(), nullptr) << "version " << c.formatVersion;
        }
    }
}

TEST_F(IBaseDataReadTest, IdentifierOfAnotherKindLeavesTheFieldNull) {
    ModelWriter writer;
    // A draw data identifier is readable but of the wrong type. It is consumed, so the marker
    // stays aligned, and the old value UNSET is replaced by null instead of being kept.
    writer.writeDrawDataID("ARM");
    writer.writeNull();
    writer.writeInt(0x1234);
    TestDeformer deformer("UNSET", "UNSET_PARENT");

    read(deformer, writer, 9);

    EXPECT_EQ(deformer.getBaseDataID(), nullptr);
    EXPECT_EQ(deformer.getTargetBaseDataID(), nullptr);
    EXPECT_FALSE(deformer.needTransform());
    EXPECT_EQ(marker, 0x1234);
}

class IBaseDataOpacityTest : public kinemo::test::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        // Created after the library has started and deleted before LibraryTest::TearDown(), so the
        // context lives entirely inside the library's lifetime.
        ctx = new (UtMemory::tmpMemoryParam) ModelContext(nullptr);
    }
    void TearDown() override {
        delete ctx;
        LibraryTest::TearDown();
    }
    void setFade(float value) { ctx->setParamFloat(ctx->getParamIndex(ParamID::getID("PARAM_FADE")), value); }
    ModelContext* ctx = nullptr;
};

TEST_F(IBaseDataOpacityTest, WithoutOpacityKeysTheOpacityIsOne) {
    TestDeformer deformer("DEFORMER", nullptr);
    IBaseContext context(&deformer);
    // Starts away from 1, so the check proves that the call writes the opacity.
    context.interpolatedOpacity = 0.3f;
    bool outOfRange = false;

    deformer.interpolateOpacity(*ctx, nullptr, &context, &outOfRange);

    EXPECT_EQ(context.interpolatedOpacity, 1.0f);
    EXPECT_FALSE(outOfRange);
}

TEST_F(IBaseDataOpacityTest, OpacityKeysAreBlendedForTheCurrentParameters) {
    TestDeformer deformer("DEFORMER", nullptr);
    deformer.setOpacityKeys(makeTestPivots({{"PARAM_FADE", {0.0f, 1.0f}}}),
                            makeTestKeys<float>({0.0f, 1.0f}));
    IBaseContext context(&deformer);
    // Between the keys the blend is linear: fade 0.25 gives 0.75 * 0 + 0.25 * 1 = 0.25. Fade 3
    // lies past the last key, so that key's 1.0 is used and the range flag is set.
    struct Case {
        float fade, opacity;
        bool outOfRange;
    } cases[] = {{0.5f, 0.5f, false}, {0.25f, 0.25f, false}, {1.0f, 1.0f, false}, {3.0f, 1.0f, true}};
    for (const Case& c : cases) {
        setFade(c.fade);
        bool outOfRange = false;

        deformer.interpolateOpacity(*ctx, deformer.pivots, &context, &outOfRange);

        EXPECT_EQ(context.interpolatedOpacity, c.opacity) << "fade " << c.fade;
        EXPECT_EQ(outOfRange, c.outOfRange) << "fade " << c.fade;
    }
}

}  // namespace
}  // namespace test
}  // namespace kinemo
