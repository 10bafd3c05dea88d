/*
 * Checks the list of parameter definitions, once read from a record and once built in code. In
 * both cases the set owns its definitions, so the tests delete the set alone.
 */
#include <gtest/gtest.h>

#include "kinemo/Kinemo.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ParamDefFloat.h"
#include "kinemo/model/ParamDefSet.h"
#include "support/LibraryTest.h"
#include "support/RecordProbes.h"

namespace kinemo {
namespace {

class ParamDefSetTest : public kinemo::test::LibraryTest {};

TEST_F(ParamDefSetTest, ReadsItsDefinitionsInFileOrder) {
    ModelWriter writer;
    writeParamDefSet(writer,
                     {{"PARAM_ANGLE_X", -30.0f, 30.0f, 0.0f}, {"PARAM_EYE_L_OPEN", 0.0f, 1.0f, 1.0f}});
    ParamDefSet* set = test::readRecordFrom<ParamDefSet>(writer, ParamDefSet::CLASS_NO);
    ASSERT_NE(nullptr, set);
    LDVector<ParamDefFloat*>* list = set->getParamDefList();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(2, list->size());
    // List position follows the file, and the second entry's default of 1 shows that each
    // definition kept its own values.
    EXPECT_EQ(ParamID::getID("PARAM_ANGLE_X"), (*list)[0]->getParamID());
    EXPECT_EQ(ParamID::getID("PARAM_EYE_L_OPEN"), (*list)[1]->getParamID());
    EXPECT_EQ(1.0f, (*list)[1]->getDefaultValue());
    delete set;
}

TEST_F(ParamDefSetTest, InitDirectGivesAnEmptyListToAppendTo) {
    ParamDefSet* set = new (UtMemory::tmpMemoryParam) ParamDefSet();
    // A newly constructed set has no list at all. initDirect makes the empty one, so callers must
    // allow for null before that.
    EXPECT_EQ(nullptr, set->getParamDefList());
    set->initDirect(UtMemory::tmpMemoryParam);
    ASSERT_NE(nullptr, set->getParamDefList());
    EXPECT_EQ(0, set->getParamDefList()->size());
    ParamDefFloat* definition = new (UtMemory::tmpMemoryParam) ParamDefFloat();
    definition->initDirect(ParamID::getID("PARAM_ANGLE_X"), -30.0f, 30.0f, 0.0f);
    // The definition now belongs to the set and must not be deleted separately.
    set->addParamDefFloat(definition);
    EXPECT_EQ(1, set->getParamDefList()->size());
    delete set;
}

}  // namespace
}  // namespace kinemo
