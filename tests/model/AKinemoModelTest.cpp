/*
 * Checks the life of a model: its root record, the context built from it, and the frame cycle of
 * init(), update() and draw(). A recording renderer counts set-ups and texture calls, and test
 * drawables append to a shared event list, so the tests can tell a frame that was set up from one
 * that drew something. Drawables take part only after init() has put the tree into the context and
 * update() has run. Replacing the root empties that context, so the cycle has to start again from
 * init().
 */
#include <gtest/gtest.h>

#include "kinemo/Kinemo.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/model/ModelImpl.h"
#include "kinemo/model/ParamDefSet.h"
#include "support/LibraryTest.h"
#include "support/RecordingDrawParam.h"
#include "support/TestDeformer.h"
#include "support/TestDrawable.h"
#include "support/TestModelBuilder.h"

namespace kinemo {
namespace test {
namespace {

// A model with a renderer that records instead of drawing.
class RecordingModel : public AKinemoModel {
public:
    // The base class answers null here, which makes draw() do nothing. Returning the member is
    // what lets frames reach the recorder.
    DrawParam* getDrawParam() override { return &renderer; }
    RecordingDrawParam renderer;
};

class AKinemoModelTest : public kinemo::test::LibraryTest {};

TEST_F(AKinemoModelTest, RootMadeOnDemandDefinesNoParametersAndDrawsNothing) {
    RecordingModel model;

    ModelImpl* root = model.getModelImpl();
    model.init();
    model.update();
    model.draw();

    ASSERT_NE(root, nullptr);
    EXPECT_EQ(model.getModelImpl(), root);
    ASSERT_NE(root->getParamDefSet(), nullptr);
    // The parameter set exists but its list is null, whereas the parts list below exists and is
    // empty. Code that walks a root made on demand must allow for both forms.
    EXPECT_EQ(root->getParamDefSet()->getParamDefList(), nullptr);
    ASSERT_NE(root->getPartsDataList(), nullptr);
    EXPECT_EQ(root->getPartsDataList()->size(), 0);
    ModelContext* ctx = model.getModelContext();
    EXPECT_EQ(ctx->getParamCount(), 0);
    EXPECT_EQ(ctx->partsDataList->size(), 0);
    // An empty model still sets up its renderer once per draw(); only the texture calls are
    // missing.
    EXPECT_EQ(model.renderer.setupDrawCount, 1);
    EXPECT_TRUE(model.renderer.textureCalls.empty());
}

TEST_F(AKinemoModelTest, DrawSetsUpTheRendererEvenBeforeTheFirstUpdate) {
    RecordingModel model;
    std::vector<DrawableEvent> events;
    PartsData* part = addTestPart(model, "PART");
    part->addDrawData(new (UtMemory::tmpMemoryParam) TestDrawable("DRAWABLE", 500, &events));
    model.init();

    // No update() has run yet, so the renderer is set up but the drawable is not called.
    model.draw();
    EXPECT_EQ(model.renderer.setupDrawCount, 1);
    EXPECT_TRUE(events.empty());

    model.update();
    model.draw();
    // The count runs over both draws, but the single event below comes from the second one alone.
    EXPECT_EQ(model.renderer.setupDrawCount, 2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].what, "draw");
}

TEST_F(AKinemoModelTest, DrawWithoutRendererDoesNothing) {
    AKinemoModel model;
    std::vector<DrawableEvent> events;
    addTestPart(model, "PART")
        ->addDrawData(new (UtMemory::tmpMemoryParam) TestDrawable("DRAWABLE", 500, &events));
    model.init();
    // Init and update are both done, so the missing renderer is the one reason left for the event
    // list to stay empty.
    model.update();

    model.draw();

    EXPECT_EQ(model.getDrawParam(), nullptr);
    EXPECT_TRUE(events.empty());
}

TEST_F(AKinemoModelTest, NewRootRecordDropsTheContextStateOfTheOldOne) {
    RecordingModel model;
    std::vector<DrawableEvent> events;
    PartsData* part = addTestPart(model, "PART");
    // One deformer and one drawable fill both context lists, so the zero sizes after the swap show
    // that each list was emptied.
    part->addBaseData(new (UtMemory::tmpMemoryParam) TestDeformer("DEFORMER", nullptr));
    part->addDrawData(new (UtMemory::tmpMemoryParam) TestDrawable("OLD", 500, &events));
    model.init();
    model.update();
    ModelImpl* replacement = new (UtMemory::tmpMemoryParam) ModelImpl();
    replacement->initDirect();

    model.setModelImpl(replacement);
    // The old tree is gone: a frame before the next init must not reach into it.
    model.update();
    model.draw();

    ModelContext* ctx = model.getModelContext();
    EXPECT_EQ(model.getModelImpl(), replacement);
    EXPECT_EQ(ctx->baseContextList->size(), 0);
    EXPECT_EQ(ctx->drawContextList->size(), 0);
    EXPECT_TRUE(events.empty());

    addTestPart(model, "NEW_PART")
        ->addDrawData(new (UtMemory::tmpMemoryParam) TestDrawable("NEW", 500, &events));
    // The new part reaches the context only through another init(). After it, the single draw
    // event names NEW and nothing from the old tree.
    model.init();
    model.update();
    model.draw();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "NEW");
}

TEST_F(AKinemoModelTest, HandingInTheHeldRootKeepsIt) {
    AKinemoModel model;
    ModelImpl* root = model.getModelImpl();
    addTestPart(model, "PART");
    model.init();

    // Setting the root already held must not count as a replacement: the context still lists its
    // one part without another init().
    model.setModelImpl(root);

    EXPECT_EQ(model.getModelImpl(), root);
    EXPECT_EQ(model.getModelContext()->partsDataList->size(), 1);
}

TEST_F(AKinemoModelTest, InstanceCountFollowsLiveModels) {
    // The counter is shared by the whole process, so the test compares with its value at the start
    // instead of assuming 0.
    int before = AKinemoModel::INSTANCE_COUNT;
    AKinemoModel* first = new AKinemoModel();
    {
        // Lives only inside the braces: the count is before + 2 here and back to before + 1 once
        // the block ends.
        AKinemoModel second;
        EXPECT_EQ(AKinemoModel::INSTANCE_COUNT, before + 2);
    }
    EXPECT_EQ(AKinemoModel::INSTANCE_COUNT, before + 1);
    delete first;
    EXPECT_EQ(AKinemoModel::INSTANCE_COUNT, before);
}

}  // namespace
}  // namespace test
}  // namespace kinemo
