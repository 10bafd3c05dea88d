/*
 * Writes pivot records with a ModelWriter, reads them back through the library and checks the
 * resulting objects. Malformed records are covered as well: a wrong count, an array of another
 * type and a list element of another kind still load, leaving a mismatch or a null that callers
 * have to expect.
 */
#include <gtest/gtest.h>

#include "kinemo/Kinemo.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/param/ParamPivots.h"
#include "kinemo/param/PivotManager.h"
#include "support/LibraryTest.h"
#include "support/RecordProbes.h"

namespace kinemo {
namespace {

class ParamPivotsTest : public kinemo::test::LibraryTest {
protected:
    // Round trip through the record format. The caller owns the result and deletes it.
    static ParamPivots* readPivots(const PivotsDesc& desc) {
        ModelWriter writer;
        writeParamPivots(writer, desc);
        return test::readRecordFrom<ParamPivots>(writer, ParamPivots::CLASS_NO);
    }
};

TEST_F(ParamPivotsTest, ReadsIdentifierCountAndValues) {
    ParamPivots* pivots = readPivots({"PARAM_ANGLE_X", {-30.0f, 0.0f, 30.0f}});
    ASSERT_NE(nullptr, pivots);
    EXPECT_EQ(ParamID::getID("PARAM_ANGLE_X"), pivots->getParamID());
    EXPECT_EQ(3, pivots->getPivotCount());
    ASSERT_EQ(3, pivots->getPivotValueCount());
    EXPECT_EQ(-30.0f, pivots->getPivotValues()[0]);
    EXPECT_EQ(30.0f, pivots->getPivotValues()[2]);
    // Nothing located yet.
    EXPECT_EQ(0, pivots->getCurrentPivotIndex());
    EXPECT_EQ(0.0f, pivots->getCurrentT());
    delete pivots;
}

TEST_F(ParamPivotsTest, KeepsTheArraysOwnCountWhenItDisagreesWithTheStatedCount) {
    // The last field is the count stated in the record, 3, although two values follow. Loops over
    // the values must therefore be bounded by getPivotValueCount, not by getPivotCount.
    ParamPivots* pivots = readPivots({"PARAM_ANGLE_X", {-30.0f, 30.0f}, 3});
    ASSERT_NE(nullptr, pivots);
    EXPECT_EQ(3, pivots->getPivotCount());
    EXPECT_EQ(2, pivots->getPivotValueCount());
    delete pivots;
}

TEST_F(ParamPivotsTest, ValuesOfAnotherKindLeaveNoArray) {
    ModelWriter writer;
    // Built by hand because the record needs an int array where the pivots expect floats. The
    // values are not converted: the array is null and its count 0.
    writer.beginRecord(ParamPivots::CLASS_NO);
    writer.writeParamID("PARAM_ANGLE_X");
    writer.writeInt(2);
    writer.writeIntArrayObject({-30, 30});
    writer.endRecord();
    ParamPivots* pivots = test::readRecordFrom<ParamPivots>(writer, ParamPivots::CLASS_NO);
    ASSERT_NE(nullptr, pivots);
    EXPECT_EQ(nullptr, pivots->getPivotValues());
    EXPECT_EQ(0, pivots->getPivotValueCount());
    delete pivots;
}

TEST_F(ParamPivotsTest, ManagerReadsItsPivotsInFileOrder) {
    ModelWriter writer;
    writePivotManager(writer, {{"PARAM_ANGLE_X", {-30.0f, 0.0f, 30.0f}}, {"PARAM_ANGLE_Y", {-1.0f, 1.0f}}});
    PivotManager* manager = test::readRecordFrom<PivotManager>(writer, PivotManager::CLASS_NO);
    ASSERT_NE(nullptr, manager);
    ASSERT_EQ(2, manager->getParamPivotsCount());
    EXPECT_EQ(ParamID::getID("PARAM_ANGLE_X"), manager->getParamPivots(0)->getParamID());
    EXPECT_EQ(ParamID::getID("PARAM_ANGLE_Y"), manager->getParamPivots(1)->getParamID());
    // One key form for each combination of pivots: 3 x 2 = 6.
    EXPECT_EQ(6, manager->calcKeyFormCount());
    delete manager;
}

TEST_F(ParamPivotsTest, ManagerListElementOfAnotherKindArrivesAsNull) {
    ModelWriter writer;
    writer.beginRecord(PivotManager::CLASS_NO);
    writer.beginVector(2);
    // A parameter identifier stands where a pivots record belongs. The slot is kept as null, so
    // the second element keeps its index 1.
    writer.writeParamID("PARAM_ANGLE_X");
    writeParamPivots(writer, {"PARAM_ANGLE_Y", {-1.0f, 1.0f}});
    writer.endVector();
    writer.endRecord();
    PivotManager* manager = test::readRecordFrom<PivotManager>(writer, PivotManager::CLASS_NO);
    ASSERT_NE(nullptr, manager);
    ASSERT_EQ(2, manager->getParamPivotsCount());
    EXPECT_EQ(nullptr, manager->getParamPivots(0));
    EXPECT_NE(nullptr, manager->getParamPivots(1));
    // With a null element there is no product to form, so the count is -1 instead of a crash or a
    // partial result.
    EXPECT_EQ(-1, manager->calcKeyFormCount());
    delete manager;
}

}  // namespace
}  // namespace kinemo
