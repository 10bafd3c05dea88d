/*
 * Checks that a float parameter definition is read field by field from its record, and that a
 * model built on such a definition applies its default and limits. The first two tests look at the
 * definition alone, while the last sends one through a model root into the model context, where
 * parameter values live.
 */
#include <gtest/gtest.h>

#include "kinemo/Kinemo.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/model/ModelImpl.h"
#include "kinemo/model/ParamDefFloat.h"
#include "support/LibraryTest.h"
#include "support/RecordProbes.h"

namespace kinemo {
namespace {

class ParamDefFloatTest : public kinemo::test::LibraryTest {};

TEST_F(ParamDefFloatTest, ReadsMinMaxAndDefaultInThatOrderThenTheIdentifier) {
    ModelWriter writer;
    writeParamDefFloat(writer, ParamDefDesc{"PARAM_ANGLE_X", -30.0f, 30.0f, 5.0f});
    ParamDefFloat* definition = test::readRecordFrom<ParamDefFloat>(writer, ParamDefFloat::CLASS_NO);
    ASSERT_NE(nullptr, definition);
    // The three values differ from each other, so two fields read in the wrong order would show.
    EXPECT_EQ(-30.0f, definition->getMinValue());
    EXPECT_EQ(30.0f, definition->getMaxValue());
    EXPECT_EQ(5.0f, definition->getDefaultValue());
    EXPECT_EQ(ParamID::getID("PARAM_ANGLE_X"), definition->getParamID());
    delete definition;
}

TEST_F(ParamDefFloatTest, IdentifierOfAnotherKindLeavesItNull) {
    ModelWriter writer;
    writer.beginRecord(ParamDefFloat::CLASS_NO);
    writer.writeFloat(0.0f);
    writer.writeFloat(1.0f);
    writer.writeFloat(0.5f);
    // An identifier of the parts kind stands where a parameter identifier belongs. It reads as
    // null, while the floats before it keep their values.
    writer.writePartsDataID("PARAM_ANGLE_X");
    writer.endRecord();
    ParamDefFloat* definition = test::readRecordFrom<ParamDefFloat>(writer, ParamDefFloat::CLASS_NO);
    ASSERT_NE(nullptr, definition);
    EXPECT_EQ(nullptr, definition->getParamID());
    EXPECT_EQ(0.5f, definition->getDefaultValue());
    delete definition;
}

TEST_F(ParamDefFloatTest, ReadDefinitionStartsItsParameterAtTheDefaultWithinTheLimits) {
    ModelImplDesc desc;
    desc.params = {{"PARAM_ANGLE_X", -30.0f, 30.0f, 0.0f}};
    ModelWriter writer;
    writeModelImpl(writer, desc);
    AKinemoModel* model = new (UtMemory::tmpMemoryParam) AKinemoModel();
    model->setModelImpl(test::readRecordFrom<ModelImpl>(writer, ModelImpl::CLASS_NO));
    // init() fills the context from the definitions of the root, so the root has to be set first.
    model->init();
    ModelContext& ctx = *model->getModelContext();
    int index = ctx.getParamIndex(ParamID::getID("PARAM_ANGLE_X"));
    EXPECT_EQ(0, index);
    EXPECT_EQ(0.0f, ctx.getParamFloat(index));
    ctx.setParamFloat(index, 50.0f);
    // Values outside the limits are clamped rather than refused: 50 becomes 30, and -50 below
    // becomes -30.
    EXPECT_EQ(30.0f, ctx.getParamFloat(index));
    ctx.setParamFloat(index, -50.0f);
    EXPECT_EQ(-30.0f, ctx.getParamFloat(index));
    delete model;
}

}  // namespace
}  // namespace kinemo
