/*
 * Checks that ParamID interns names: asking for a name again gives the pointer handed out the
 * first time, whether the text comes from the host or from a file. The sizes and capacities
 * compared are absolute, so the shared list has to be empty when a test begins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinemo/id/ParamID.h"
#include "kinemo/io/BReader.h"
#include "support/LibraryTest.h"
#include "tools/writer/ModelWriter.h"

using kinemo::BReader;
using kinemo::ModelWriter;
using kinemo::ParamID;

namespace {

using ParamIDTest = kinemo::test::LibraryTest;

}  // namespace

TEST_F(ParamIDTest, SixtyFifthNameGrowsTheListTo128) {
    std::vector<ParamID*> interned;
    for (int nameIndex = 0; nameIndex < 64; ++nameIndex) {
        interned.push_back(ParamID::getID(("PARAM_" + std::to_string(nameIndex)).c_str()));
    }
    EXPECT_EQ(ParamID::idlist->size(), 64);
    EXPECT_EQ(ParamID::idlist->getCapacity(), 64);
    ParamID::getID("PARAM_64");
    EXPECT_EQ(ParamID::idlist->size(), 65);
    EXPECT_EQ(ParamID::idlist->getCapacity(), 128);
    // Every identifier kept its name and its place.
    for (int nameIndex = 0; nameIndex < 64; ++nameIndex) {
        EXPECT_EQ(ParamID::getID(("PARAM_" + std::to_string(nameIndex)).c_str()), interned[nameIndex]);
        EXPECT_EQ((*ParamID::idlist)[nameIndex], interned[nameIndex]);
    }
}

TEST_F(ParamIDTest, NameFromTheFileMatchesTheHostsText) {
    ModelWriter writer;
    writer.writeParamID("PARAM_EYE_L_OPEN");
    BReader reader(writer.getData(), writer.getSize());
    void* fromFile = reader.readObject(nullptr);
    EXPECT_EQ(fromFile, ParamID::getID("PARAM_EYE_L_OPEN"));
    // A size of 1 shows that the second lookup found the entry the reader had interned and added
    // none.
    EXPECT_EQ(ParamID::idlist->size(), 1);
}
