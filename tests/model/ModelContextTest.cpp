#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/base/IBaseContext.h"
#include "kinemo/draw/IDrawContext.h"
#include "kinemo/draw/IDrawData.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/id/PartsDataID.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/model/PartsData.h"
#include "support/LibraryTest.h"
#include "support/RecordingDrawParam.h"
#include "support/TestDeformer.h"
#include "support/TestDrawable.h"
#include "support/TestModelBuilder.h"

namespace kinemo {
namespace test {
namespace {

// A started library and one model without a renderer whose root record the test
// fills in code; ctx is the model's context.
class ModelContextTest : public kinemo::test::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        model = new AKinemoModel();
        ctx = model->getModelContext();
    }
    void TearDown() override {
        delete model;
        LibraryTest::TearDown();
    }

    TestDeformer* addDeformer(PartsData* part, const char* name, const char* parent) {
        TestDeformer* deformer = new (UtMemory::tmpMemoryParam) TestDeformer(name, parent, &log);
        part->addBaseData(deformer);
        return deformer;
    }
    TestDrawable* addDrawable(PartsData* part, const char* name, int drawOrder) {
        TestDrawable* drawable = new (UtMemory::tmpMemoryParam) TestDrawable(name, drawOrder, &events);
        part->addDrawData(drawable);
        return drawable;
    }

    // Names of the deformers in the context's order.
    std::vector<std::string> deformerOrder() {
        std::vector<std::string> names;
        for (int i = 0; i < ctx->baseDataList->size(); ++i) {
            names.push_back(static_cast<TestDeformer*>(ctx->getBaseData(i))->name);
        }
        return names;
    }
    // Names of the drawables drawn, in drawing order; clears the events.
    std::vector<std::string> drawnNames() {
        std::vector<std::string> names;
        for (const DrawableEvent& event : events) {
            if (event.what == "draw") names.push_back(event.name);
        }
        events.clear();
        return names;
    }
    std::vector<std::string> drawOnce() {
        RecordingDrawParam renderer;
        ctx->draw(renderer);
        return drawnNames();
    }
    int paramIndex(const char* name) { return ctx->getParamIndex(ParamID::getID(name)); }
    float param(const char* name) { return ctx->getParamFloat(paramIndex(name)); }

    AKinemoModel* model = nullptr;
    ModelContext* ctx = nullptr;
    std::vector<std::string> log;
    std::vector<DrawableEvent> events;
};

using Names = std::vector<std::string>;

// ---- Deformer order -------------------------------------------------------------

TEST_F(ModelContextTest, InitPutsParentsBeforeChildrenAcrossParts) {
    PartsData* first = addTestPart(*model, "PART_FIRST");
    PartsData* second = addTestPart(*model, "PART_SECOND");
    addDeformer(first, "GRANDCHILD", "CHILD");
    addDeformer(first, "ON_CANVAS", nullptr);
    addDeformer(second, "CHILD", "ROOT");
    addDeformer(second, "ROOT", "DST_BASE");

    ctx->init();

    EXPECT_EQ(deformerOrder(), (Names{"ON_CANVAS", "ROOT", "CHILD", "GRANDCHILD"}));
    const int expectedParts[] = {0, 1, 1, 0};
    for (int i = 0; i < ctx->baseDataList->size(); ++i) {
        IBaseContext* deformerContext = ctx->getBaseContext(i);
        EXPECT_EQ(deformerContext->baseData, ctx->getBaseData(i));
        EXPECT_EQ(deformerContext->partsIndex, expectedParts[i]);
    }

    ctx->update();
    EXPECT_EQ(log, (Names{"ON_CANVAS.interpolate", "ON_CANVAS.transform", "ROOT.interpolate",
                          "ROOT.transform", "CHILD.interpolate", "CHILD.transform", "GRANDCHILD.interpolate",
                          "GRANDCHILD.transform"}));
}

TEST_F(ModelContextTest, DeformersWithoutReachableParentAreLeftOut) {
    PartsData* part = addTestPart(*model, "PART");
    addDeformer(part, "ORPHAN", "NO_SUCH_DEFORMER");
    addDeformer(part, "ORPHANS_CHILD", "ORPHAN");
    addDeformer(part, "OWN_PARENT", "OWN_PARENT");
    addDeformer(part, "KEPT", nullptr);
    addDeformer(part, "KEPTS_CHILD", "KEPT");

    ctx->init();
    ctx->update();

    EXPECT_EQ(deformerOrder(), (Names{"KEPT", "KEPTS_CHILD"}));
    EXPECT_EQ(ctx->baseContextList->size(), 2);
    EXPECT_EQ(TestDeformerContext::liveCount, 2);  // the left-out contexts are deleted
    EXPECT_EQ(log, (Names{"KEPT.interpolate", "KEPT.transform", "KEPTS_CHILD.interpolate",
                          "KEPTS_CHILD.transform"}));
    EXPECT_EQ(ctx->getBaseDataIndex(BaseDataID::getID(LDString("ORPHAN"))), -1);
}

// The order of repeated passes: each pass walks the list and places every deformer
// whose parent is the canvas or the name of one placed before it (also in this pass).
std::vector<int> orderByPasses(const std::vector<std::pair<std::string, std::string>>& deformers) {
    std::vector<int> order;
    std::vector<bool> placed(deformers.size(), false);
    for (bool placedAny = true; placedAny;) {
        placedAny = false;
        for (size_t i = 0; i < deformers.size(); ++i) {
            if (placed[i]) continue;
            const std::string& parent = deformers[i].second;
            bool ready = parent.empty() || parent == "DST_BASE";
            for (int earlier : order) ready = ready || deformers[earlier].first == parent;
            if (!ready) continue;
            order.push_back(static_cast<int>(i));
            placed[i] = true;
            placedAny = true;
        }
    }
    return order;
}

// Random trees over a small pool of names: duplicate names, parents that name
// nothing, own-parent and longer cycles, children before and after their parents.
TEST_F(ModelContextTest, InitOrdersShuffledTreesAsRepeatedPassesWould) {
    std::mt19937 random(14);
    for (int round = 0; round < 40; ++round) {
        delete model;
        Kinemo::dispose();
        Kinemo::init();
        model = new AKinemoModel();
        ctx = model->getModelContext();
        PartsData* parts[] = {addTestPart(*model, "PART_A"), addTestPart(*model, "PART_B")};

        const int count = 1 + static_cast<int>(random() % 80);
        const int poolSize = 1 + static_cast<int>(random() % (count + 4));
        std::vector<std::pair<std::string, std::string>> records;
        std::vector<IBaseData*> created;
        std::vector<int> partOf;
        for (int i = 0; i < count; ++i) {
            std::string name = "D" + std::to_string(random() % poolSize);
            std::string parent;
            switch (random() % 6) {
                case 0:
                    break;
                case 1:
                    parent = "DST_BASE";
                    break;
                case 2:
                    parent = "NOWHERE";
                    break;
                default:
                    parent = "D" + std::to_string(random() % poolSize);
                    break;
            }
            // Two parts: the context's pending list holds the first part's deformers first.
            int partIndex = static_cast<int>(random() % 2);
            created.push_back(
                addDeformer(parts[partIndex], name.c_str(), parent.empty() ? nullptr : parent.c_str()));
            records.emplace_back(name, parent);
            partOf.push_back(partIndex);
        }
        std::vector<int> pendingOrder;
        for (int partIndex = 0; partIndex < 2; ++partIndex) {
            for (int i = 0; i < count; ++i) {
                if (partOf[i] == partIndex) pendingOrder.push_back(i);
            }
        }
        std::vector<std::pair<std::string, std::string>> pending;
        for (int i : pendingOrder) pending.push_back(records[i]);

        ctx->init();

        std::vector<IBaseData*> expected;
        for (int k : orderByPasses(pending)) expected.push_back(created[pendingOrder[k]]);
        std::vector<IBaseData*> actual;
        for (int i = 0; i < ctx->baseDataList->size(); ++i) actual.push_back(ctx->getBaseData(i));
        ASSERT_EQ(actual, expected) << "round " << round;
        EXPECT_EQ(TestDeformerContext::liveCount, static_cast<int>(expected.size()));
        // Every name's look-up answers the latest placed deformer of that name.
        for (int name = 0; name <= poolSize; ++name) {
            BaseDataID* id = BaseDataID::getID(LDString(("D" + std::to_string(name)).c_str()));
            int latest = -1;
            for (int i = 0; i < static_cast<int>(actual.size()); ++i) {
                if (actual[i]->getBaseDataID() == id) latest = i;
            }
            EXPECT_EQ(ctx->getBaseDataIndex(id), latest) << "round " << round << " D" << name;
        }
    }
}

// Replacing a deformer changes what its old and its new name look up.
TEST_F(ModelContextTest, LookUpsFollowAReplacedDeformer) {
    PartsData* part = addTestPart(*model, "PART");
    addDeformer(part, "FIRST", nullptr);
    addDeformer(part, "TWIN", nullptr);
    addDeformer(part, "TWIN", nullptr);
    ctx->init();
    BaseDataID* twin = BaseDataID::getID(LDString("TWIN"));
    BaseDataID* first = BaseDataID::getID(LDString("FIRST"));
    EXPECT_EQ(ctx->getBaseDataIndex(twin), 2);
    EXPECT_EQ(ctx->getBaseDataIndex(first), 0);

    TestDeformer strangerDeformer("STRANGER", nullptr, &log);
    TestDeformer* stranger = &strangerDeformer;
    ctx->setBaseData(2, stranger);
    EXPECT_EQ(ctx->getBaseDataIndex(twin), 1);
    EXPECT_EQ(ctx->getBaseDataIndex(BaseDataID::getID(LDString("STRANGER"))), 2);
    ctx->setBaseData(0, stranger);
    EXPECT_EQ(ctx->getBaseDataIndex(first), -1);
    EXPECT_EQ(ctx->getBaseDataIndex(BaseDataID::getID(LDString("STRANGER"))), 2);
    ctx->release();  // before the stranger, which the parts do not own, goes
}

TEST_F(ModelContextTest, ChildTakesParentTotalOpacityTimesItsOwn) {
    PartsData* part = addTestPart(*model, "PART");
    addTestParamDef(*model, "PARAM_FADE", 0.0f, 1.0f, 0.5f);
    // The child comes first, so the half-opaque parent must be finished before it.
    TestDeformer* child = addDeformer(part, "CHILD", "PARENT");
    TestDeformer* parent = addDeformer(part, "PARENT", nullptr);
    child->setOpacityKeys(makeTestPivots({{"PARAM_FADE", {0.0f, 1.0f}}}), makeTestKeys<float>({0.0f, 1.0f}));
    parent->setOpacityKeys(makeTestPivots({{"PARAM_FADE", {0.0f, 1.0f}}}), makeTestKeys<float>({0.0f, 1.0f}));

    ctx->init();
    ctx->update();

    IBaseContext* parentContext = ctx->getBaseContext(0);
    IBaseContext* childContext = ctx->getBaseContext(1);
    EXPECT_EQ(parentContext->totalOpacity, 0.5f);
    EXPECT_EQ(childContext->interpolatedOpacity, 0.5f);
    EXPECT_EQ(childContext->totalOpacity, 0.25f);
}

// A deformer whose context is of its own class, to tell which deformer made a context.
class OtherDeformerContext : public IBaseContext {
public:
    using IBaseContext::IBaseContext;
};
class OtherDeformer : public TestDeformer {
public:
    using TestDeformer::TestDeformer;
    IBaseContext* init(ModelContext& ctx) override {
        return new (ctx.getMemoryParam()) OtherDeformerContext(this);
    }
};

TEST_F(ModelContextTest, SetBaseDataGivesTheNewDeformerAContextOfItsOwn) {
    addTestPart(*model, "PART_FIRST");
    PartsData* part = addTestPart(*model, "PART_SECOND");
    addDeformer(part, "FIRST", nullptr);
    addDeformer(part, "SECOND", nullptr);
    ctx->init();
    IBaseContext* secondContext = ctx->getBaseContext(1);
    OtherDeformer replacement("REPLACEMENT", nullptr, &log);

    ctx->setBaseData(0, &replacement);
    ctx->setBaseData(2, &replacement);  // outside the list: nothing
    ctx->setBaseData(1, nullptr);       // no deformer: nothing

    EXPECT_EQ(ctx->getBaseData(0), &replacement);
    IBaseContext* replacementContext = ctx->getBaseContext(0);
    EXPECT_EQ(replacementContext->baseData, &replacement);
    EXPECT_NE(dynamic_cast<OtherDeformerContext*>(replacementContext), nullptr);
    EXPECT_EQ(replacementContext->partsIndex, 1);
    EXPECT_EQ(ctx->baseDataList->size(), 2);
    EXPECT_EQ(ctx->getBaseContext(1), secondContext);
    EXPECT_EQ(static_cast<TestDeformer*>(ctx->getBaseData(1))->name, "SECOND");

    ctx->update();
    EXPECT_EQ(log, (Names{"REPLACEMENT.interpolate", "REPLACEMENT.transform", "SECOND.interpolate",
                          "SECOND.transform"}));
    ctx->release();  // before the replacement, which the parts do not own, goes
}

// ---- Draw order ----------------------------------------------------------------------

TEST_F(ModelContextTest, DrawsLowerDrawOrderFirstAndTiesInModelOrder) {
    PartsData* first = addTestPart(*model, "PART_FIRST");
    PartsData* second = addTestPart(*model, "PART_SECOND");
    addDrawable(first, "HIGH_A", 600);
    addDrawable(first, "LOW_A", 500);
    addDrawable(second, "LOW_B", 500);
    addDrawable(second, "HIGH_B", 600);

    ctx->init();
    ctx->update();

    EXPECT_EQ(drawOnce(), (Names{"LOW_A", "LOW_B", "HIGH_A", "HIGH_B"}));
}

TEST_F(ModelContextTest, DrawOrderOutsideTheRangeGoesToTheNearestEndBucket) {
    PartsData* part = addTestPart(*model, "PART");
    TestDrawable* above = addDrawable(part, "ABOVE", 500);
    addDrawable(part, "AT_MIN", 300);
    addDrawable(part, "MIDDLE", 500);
    addDrawable(part, "AT_MAX", 700);
    TestDrawable* below = addDrawable(part, "BELOW", 500);
    above->drawOrder = std::numeric_limits<int>::max();
    below->drawOrder = std::numeric_limits<int>::min();

    ctx->init();
    ctx->update();

    EXPECT_EQ(ctx->drawOrderFirst->size(), 401);
    EXPECT_EQ(drawOnce(), (Names{"AT_MIN", "BELOW", "MIDDLE", "ABOVE", "AT_MAX"}));
}

TEST_F(ModelContextTest, BucketTableCoversTheWholeProcessWideRange) {
    IDrawData::widenTotalOrder(*std::unique_ptr<LDVector<int>>(makeTestKeys<int>({0, 1000})));
    addDrawable(addTestPart(*model, "PART"), "ONLY", 500);

    ctx->init();
    ctx->update();

    EXPECT_EQ(ctx->drawOrderFirst->size(), 1001);
    EXPECT_EQ(ctx->drawOrderLast->size(), 1001);
    EXPECT_EQ(ctx->drawNext->size(), 1);
    EXPECT_EQ((*ctx->drawOrderFirst)[500], 0);
}

TEST_F(ModelContextTest, DrawAndDepthPassSkipUnavailableAndOutOfRangeDrawables) {
    PartsData* part = addTestPart(*model, "PART");
    addTestParamDef(*model, "PARAM_RANGE", -10.0f, 10.0f, 5.0f);
    TestDrawable* unavailable = addDrawable(part, "UNAVAILABLE", 500);
    addDrawable(part, "SHOWN_FIRST", 500);
    TestDrawable* outOfRange = addDrawable(part, "OUT_OF_RANGE", 500);
    addDrawable(part, "SHOWN_SECOND", 500);
    unavailable->available = false;
    outOfRange->setKeys(makeTestPivots({{"PARAM_RANGE", {0.0f, 1.0f}}}), makeTestKeys<int>({500, 500}),
                        makeTestKeys<float>({1.0f, 1.0f}));

    ctx->init();
    ctx->update();
    EXPECT_TRUE(ctx->getDrawContext(2)->outOfRange);

    EXPECT_EQ(drawOnce(), (Names{"SHOWN_FIRST", "SHOWN_SECOND"}));
    ctx->updateZBuffer_TestImpl(1.0f, 0.5f);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "SHOWN_FIRST");
    EXPECT_EQ(events[0].value, 1.0f);
    EXPECT_EQ(events[1].name, "SHOWN_SECOND");
    EXPECT_EQ(events[1].value, 1.5f);
}

TEST_F(ModelContextTest, DrawablesPastTheLastIndexTheTablesCanHoldAreNotDrawn) {
    const int tableLimit = ModelContext::NO_NEXT;  // 65535 drawables can be chained
    PartsData* part = addTestPart(*model, "PART");
    for (int i = 0; i < tableLimit; ++i) addDrawable(part, "CHAINED", 500);
    // Index 65535 would read as an empty slot, index 65536 as drawable 0.
    addDrawable(part, "BEYOND", 500);
    addDrawable(part, "BEYOND", 500);
    addDrawable(part, "BEYOND", 300);

    ctx->init();
    ctx->update();

    EXPECT_EQ(ctx->drawNext->size(), tableLimit + 3);
    EXPECT_EQ((*ctx->drawOrderFirst)[0], ModelContext::NOT_USED_ORDER);
    EXPECT_EQ((*ctx->drawOrderFirst)[200], 0);
    EXPECT_EQ((*ctx->drawOrderLast)[200], tableLimit - 1);
    EXPECT_EQ((*ctx->drawNext)[tableLimit - 1], ModelContext::NO_NEXT);
    Names drawn = drawOnce();
    EXPECT_EQ(drawn.size(), static_cast<size_t>(tableLimit));
    EXPECT_EQ(drawn.back(), "CHAINED");
}

TEST_F(ModelContextTest, DeviceLostReachesEveryDrawableInListOrder) {
    PartsData* part = addTestPart(*model, "PART");
    TestDrawable* hidden = addDrawable(part, "HIDDEN", 600);
    addDrawable(part, "SHOWN", 500);
    hidden->available = false;
    ctx->init();
    ctx->update();

    ctx->deviceLost();

    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "HIDDEN");
    EXPECT_EQ(events[0].what, "deviceLost");
    EXPECT_EQ(events[1].name, "SHOWN");
}

// ---- Parts ---------------------------------------------------------------------------

TEST_F(ModelContextTest, PartOpacityStartsFromVisibilityAndReachesTheDrawables) {
    addDrawable(addTestPart(*model, "PART_HIDDEN", false), "IN_HIDDEN", 500);
    addDrawable(addTestPart(*model, "PART_SHOWN", true), "IN_SHOWN", 500);
    ctx->init();
    ctx->update();
    EXPECT_EQ(ctx->getPartsOpacity(0), 0.0f);
    EXPECT_EQ(ctx->getPartsOpacity(1), 1.0f);

    ctx->setPartsOpacity(1, 0.25f);
    RecordingDrawParam renderer;
    ctx->draw(renderer);

    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].value, 0.0f);
    EXPECT_EQ(events[1].value, 0.25f);
    EXPECT_EQ(ctx->getPartsDataIndex(PartsDataID::getID(LDString("PART_SHOWN"))), 1);
    EXPECT_EQ(ctx->getPartsDataIndex(PartsDataID::getID(LDString("NO_SUCH_PART"))), -1);
}

TEST_F(ModelContextTest, PartOpacityOutsideThePartListIsIgnoredAndReadsZero) {
    addTestPart(*model, "PART_A");
    addTestPart(*model, "PART_B");
    ctx->init();

    ctx->setPartsOpacity(-1, 0.5f);
    ctx->setPartsOpacity(2, 0.5f);
    ctx->setPartsOpacity(1, 1.5f);  // stored unclamped

    EXPECT_EQ(ctx->getPartsOpacity(0), 1.0f);
    EXPECT_EQ(ctx->getPartsOpacity(1), 1.5f);
    EXPECT_EQ(ctx->getPartsOpacity(-1), 0.0f);
    EXPECT_EQ(ctx->getPartsOpacity(2), 0.0f);
}

// ---- Parameter store -------------------------------------------------------------------

TEST_F(ModelContextTest, SetParamFloatTurnsNaNIntoZeroAndClampsIntoTheLimits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float min, max, value, stored;
    } cases[] = {
        {-30.0f, 30.0f, 50.0f, 30.0f}, {-30.0f, 30.0f, -45.0f, -30.0f}, {-30.0f, 30.0f, 12.5f, 12.5f},
        {-30.0f, 30.0f, nan, 0.0f},    {5.0f, 10.0f, nan, 5.0f},        {5.0f, 10.0f, inf, 10.0f},
        {5.0f, 10.0f, -inf, 5.0f},     {-10.0f, -5.0f, nan, -5.0f},
    };
    for (const Case& c : cases) {
        int index = ctx->addFloatParam(ParamID::getID("PARAM_CASE"), 7.0f, c.min, c.max);
        ctx->setParamFloat(index, c.value);
        EXPECT_EQ(ctx->getParamFloat(index), c.stored) << "limits " << c.min << " ... " << c.max;
    }
}

TEST_F(ModelContextTest, SetParamFloatOutsideTheListChangesNothing) {
    int index = ctx->addFloatParam(ParamID::getID("PARAM_ONLY"), 3.0f, -30.0f, 30.0f);

    ctx->setParamFloat(index + 1, 1.0f);
    ctx->setParamFloat(static_cast<unsigned int>(-1), 1.0f);

    EXPECT_EQ(ctx->getParamCount(), 1);
    EXPECT_EQ(ctx->getParamFloat(index), 3.0f);
}

TEST_F(ModelContextTest, LookingUpAnUndefinedParameterCreatesItWithWideLimits) {
    addTestParamDef(*model, "PARAM_DEFINED", -30.0f, 30.0f, 0.0f);
    ctx->init();

    int index = paramIndex("PARAM_NEW");

    EXPECT_EQ(index, 1);
    EXPECT_EQ(paramIndex("PARAM_NEW"), 1);
    EXPECT_EQ(ctx->getParamFloat(index), 0.0f);
    ctx->setParamFloat(index, 999999.0f);
    EXPECT_EQ(ctx->getParamFloat(index), 999999.0f);
    ctx->setParamFloat(index, 2000000.0f);
    EXPECT_EQ(ctx->getParamFloat(index), 1000000.0f);
    ctx->setParamFloat(index, -2000000.0f);
    EXPECT_EQ(ctx->getParamFloat(index), -1000000.0f);
}

TEST_F(ModelContextTest, DefinitionsBecomeParametersInOrderAndLaterDuplicatesWin) {
    addTestParamDef(*model, "PARAM_A", -30.0f, 30.0f, 0.0f);
    model->getModelImpl()->getParamDefSet()->addParamDefFloat(nullptr);
    addTestParamDef(*model, "PARAM_B", 0.0f, 1.0f, 1.0f);
    addTestParamDef(*model, "PARAM_A", 0.0f, 10.0f, 4.0f);

    ctx->init();

    EXPECT_EQ(ctx->getParamCount(), 3);
    EXPECT_EQ(paramIndex("PARAM_B"), 1);
    EXPECT_EQ(paramIndex("PARAM_A"), 2);
    EXPECT_EQ(param("PARAM_A"), 4.0f);
    EXPECT_EQ((*ctx->paramMinValues)[0], -30.0f);
    EXPECT_EQ((*ctx->paramMaxValues)[0], 30.0f);
    ctx->setParamFloat(paramIndex("PARAM_A"), 50.0f);
    EXPECT_EQ(param("PARAM_A"), 10.0f);
}

TEST_F(ModelContextTest, SaveAndLoadRestoreValuesAndTheNextUpdateFlagsWhatDiffers) {
    PartsData* part = addTestPart(*model, "PART");
    addTestParamDef(*model, "PARAM_A", -30.0f, 30.0f, 0.0f);
    addTestParamDef(*model, "PARAM_B", -30.0f, 30.0f, 0.0f);
    addTestParamDef(*model, "PARAM_C", -30.0f, 30.0f, 0.0f);
    std::vector<std::vector<char>> flagsSeen;
    std::vector<bool> setupSeen;
    TestDeformer* watcher = addDeformer(part, "WATCHER", nullptr);
    watcher->onInterpolate = [&](ModelContext& c) {
        flagsSeen.emplace_back(c.paramUpdatedFlags->getPtr(), c.paramUpdatedFlags->getPtr() + 3);
        setupSeen.push_back(c.needSetup);
    };
    ctx->init();
    ctx->update();  // first frame: every parameter is new
    ctx->setParamFloat(0, 1.0f);
    ctx->setParamFloat(1, 2.0f);
    ctx->saveParam();
    ctx->setParamFloat(0, 5.0f);
    ctx->setParamFloat(2, 7.0f);
    ctx->update();
    int createdAfterSave = paramIndex("PARAM_LATER");
    ctx->setParamFloat(createdAfterSave, 9.0f);

    ctx->loadParam();
    ctx->update();

    EXPECT_EQ(param("PARAM_A"), 1.0f);
    EXPECT_EQ(param("PARAM_B"), 2.0f);
    EXPECT_EQ(param("PARAM_C"), 0.0f);
    EXPECT_EQ(ctx->getParamFloat(createdAfterSave), 9.0f);
    ASSERT_EQ(flagsSeen.size(), 3u);
    EXPECT_EQ(flagsSeen[0], (std::vector<char>{1, 1, 1}));
    EXPECT_EQ(flagsSeen[1], (std::vector<char>{1, 1, 1}));  // all three differ from the first frame
    EXPECT_EQ(flagsSeen[2], (std::vector<char>{1, 0, 1}));
    EXPECT_EQ(setupSeen, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(ctx->needSetup);
    for (int i = 0; i < ctx->getParamCount(); ++i) EXPECT_EQ((*ctx->paramUpdatedFlags)[i], 0);
}

// ---- init and release --------------------------------------------------------------------

// What init builds, in a form two builds can be compared by.
struct BuiltState {
    std::vector<void*> deformers, contextOwners, drawables, parts;
    std::vector<int> deformerParts, drawableParts;
    std::vector<float> values, partOpacities;
    std::vector<std::string> drawn;
    bool operator==(const BuiltState& o) const {
        return deformers == o.deformers && contextOwners == o.contextOwners && drawables == o.drawables &&
               parts == o.parts && deformerParts == o.deformerParts && drawableParts == o.drawableParts &&
               values == o.values && partOpacities == o.partOpacities && drawn == o.drawn;
    }
};

TEST_F(ModelContextTest, InitTwiceLeavesTheSameStateApartFromTheVersion) {
    PartsData* first = addTestPart(*model, "PART_FIRST", false);
    PartsData* second = addTestPart(*model, "PART_SECOND");
    addTestParamDef(*model, "PARAM_A", -30.0f, 30.0f, 3.0f);
    addTestParamDef(*model, "PARAM_B", 0.0f, 1.0f, 1.0f);
    addDeformer(first, "CHILD", "PARENT");
    addDeformer(second, "PARENT", nullptr);
    addDrawable(first, "TOP", 600);
    addDrawable(second, "BOTTOM", 500);

    auto build = [&]() {
        ctx->init();
        ctx->update();
        BuiltState state;
        for (int i = 0; i < ctx->baseDataList->size(); ++i) {
            state.deformers.push_back(ctx->getBaseData(i));
            state.contextOwners.push_back(ctx->getBaseContext(i)->baseData);
            state.deformerParts.push_back(ctx->getBaseContext(i)->partsIndex);
        }
        for (int i = 0; i < ctx->getDrawDataCount(); ++i) {
            state.drawables.push_back(ctx->getDrawData(i));
            state.drawableParts.push_back(ctx->getDrawContext(i)->partsIndex);
        }
        for (int i = 0; i < ctx->partsDataList->size(); ++i) {
            state.parts.push_back((*ctx->partsDataList)[i]);
            state.partOpacities.push_back(ctx->getPartsOpacity(i));
        }
        for (int i = 0; i < ctx->getParamCount(); ++i) state.values.push_back(ctx->getParamFloat(i));
        state.drawn = drawOnce();
        return state;
    };

    BuiltState once = build();
    ctx->setParamFloat(0, -7.0f);
    ctx->setPartsOpacity(0, 1.0f);
    ctx->saveParam();
    BuiltState twice = build();

    EXPECT_TRUE(once == twice);
    EXPECT_EQ(ctx->initVersion, 1);
    EXPECT_EQ(ctx->savedParamValues->size(), 0);
    EXPECT_EQ(once.values, (std::vector<float>{3.0f, 1.0f}));
    EXPECT_EQ(once.drawn, (Names{"BOTTOM", "TOP"}));
}

TEST_F(ModelContextTest, InitTwiceWithoutPartsDefinesTheParametersOnce) {
    addTestParamDef(*model, "PARAM_A", -30.0f, 30.0f, 3.0f);

    ctx->init();
    ctx->init();

    EXPECT_EQ(ctx->getParamCount(), 1);
    EXPECT_EQ(ctx->paramIDList->size(), 1);
    EXPECT_EQ(ctx->paramUpdatedFlags->size(), 1);
}

TEST_F(ModelContextTest, NullEntriesOfADamagedTreeAreSkipped) {
    model->getModelImpl()->addPartsData(nullptr);
    PartsData* part = addTestPart(*model, "PART");
    part->addBaseData(nullptr);
    addDeformer(part, "DEFORMER", nullptr);
    part->addDrawData(nullptr);
    addDrawable(part, "DRAWABLE", 500);

    ctx->init();
    ctx->update();

    EXPECT_EQ(ctx->partsDataList->size(), 1);
    EXPECT_EQ(deformerOrder(), (Names{"DEFORMER"}));
    EXPECT_EQ(ctx->getDrawDataCount(), 1);
    EXPECT_EQ(ctx->getDrawContext(0)->partsIndex, 0);
    EXPECT_EQ(drawOnce(), (Names{"DRAWABLE"}));
}

TEST_F(ModelContextTest, ReleaseEmptiesEveryListAndDrawThenDrawsNothing) {
    PartsData* part = addTestPart(*model, "PART");
    addTestParamDef(*model, "PARAM_A", -30.0f, 30.0f, 3.0f);
    addDeformer(part, "DEFORMER", nullptr);
    addDrawable(part, "DRAWABLE", 500);
    ctx->init();
    ctx->update();
    ctx->saveParam();

    ctx->release();

    EXPECT_EQ(ctx->paramIDList->size() + ctx->paramValues->size() + ctx->lastParamValues->size() +
                  ctx->paramMinValues->size() + ctx->paramMaxValues->size() + ctx->savedParamValues->size() +
                  ctx->paramUpdatedFlags->size(),
              0);
    EXPECT_EQ(ctx->baseDataList->size() + ctx->drawDataList->size() + ctx->partsDataList->size() +
                  ctx->baseContextList->size() + ctx->drawContextList->size() + ctx->partsContextList->size(),
              0);
    EXPECT_EQ(ctx->drawOrderFirst->size() + ctx->drawOrderLast->size() + ctx->drawNext->size(), 0);
    RecordingDrawParam renderer;
    ctx->draw(renderer);
    EXPECT_EQ(renderer.setupDrawCount, 1);
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace test
}  // namespace kinemo
