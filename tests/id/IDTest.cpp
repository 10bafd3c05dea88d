#include <gtest/gtest.h>

#include "kinemo/Kinemo.h"
#include "kinemo/id/BaseDataID.h"
#include "kinemo/id/DrawDataID.h"
#include "kinemo/id/ID.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/id/PartsDataID.h"
#include "kinemo/io/ByteBuffer.h"
#include "kinemo/memory/MemoryHolderFixed.h"
#include "support/LibraryTest.h"

using kinemo::BaseDataID;
using kinemo::ByteBuffer;
using kinemo::DrawDataID;
using kinemo::ID;
using kinemo::Kinemo;
using kinemo::LDString;
using kinemo::ParamID;
using kinemo::PartsDataID;
using kinemo::RefString;

namespace {

using IDTest = kinemo_test::LibraryTest;

}  // namespace

TEST_F(IDTest, EachKindInternsItsOwnObjectPerName) {
    ParamID* param = ParamID::getID("HEAD");
    EXPECT_EQ(ParamID::getID(LDString("HEAD")), param);
    EXPECT_EQ(ParamID::getID(RefString("HEADER", 4)), param);

    BaseDataID* deformer = BaseDataID::getID(LDString("HEAD"));
    DrawDataID* drawable = DrawDataID::getID(LDString("HEAD"));
    PartsDataID* part = PartsDataID::getID(RefString("HEAD", 4));
    EXPECT_EQ(BaseDataID::getID(RefString("HEAD", 4)), deformer);
    EXPECT_EQ(DrawDataID::getID(RefString("HEAD", 4)), drawable);
    EXPECT_EQ(PartsDataID::getID(LDString("HEAD")), part);

    const void* distinct[] = {param, deformer, drawable, part};
    for (int first = 0; first < 4; ++first) {
        for (int second = first + 1; second < 4; ++second) EXPECT_NE(distinct[first], distinct[second]);
    }
    EXPECT_STREQ(part->c_str(), "HEAD");
    EXPECT_NE(ParamID::getID("HEAD_2"), param);
    EXPECT_EQ(ParamID::idlist->size(), 2);
}

TEST_F(IDTest, ListsStartWithTheirCapacities) {
    ParamID::getID("a");
    BaseDataID::getID(LDString("a"));
    DrawDataID::getID(LDString("a"));
    PartsDataID::getID(LDString("a"));
    EXPECT_EQ(ParamID::idlist->getCapacity(), 64);
    EXPECT_EQ(BaseDataID::idlist_BaseDataID->getCapacity(), 128);
    EXPECT_EQ(DrawDataID::idlist->getCapacity(), 256);
    EXPECT_EQ(PartsDataID::idlist->getCapacity(), 64);
}

TEST_F(IDTest, NameBytesLiveInTheRegistryHolder) {
    ASSERT_NE(ID::memoryHolderFixedMain, nullptr);
    EXPECT_STREQ(ID::memoryHolderFixedMain->getHolderName(), "ID");
    EXPECT_EQ(ID::memoryHolderFixedMain->getHolderPageSize(), 2048u);
    EXPECT_EQ(ID::memoryHolderFixedMain->getPages(), nullptr);
    ParamID::getID("PARAM_EYE_L_OPEN");
    EXPECT_NE(ID::memoryHolderFixedMain->getPages(), nullptr);
}

// A default-constructed LDString (hash -1) is not the interned empty name (hash 0).
TEST_F(IDTest, UnsetStringIsNotTheEmptyName) {
    ParamID* emptyName = ParamID::getID("");
    EXPECT_EQ(ParamID::getID(RefString("", 0)), emptyName);
    ParamID* unsetName = ParamID::getID(LDString());
    EXPECT_NE(unsetName, emptyName);
    EXPECT_EQ(ParamID::idlist->size(), 2);
}

TEST(IDLifecycle, ReleaseForgetsEveryNameAndDstBase) {
    ByteBuffer::isBigEndianSys = true;
    Kinemo::init();
    EXPECT_NE(ID::memParam, nullptr);
    EXPECT_FALSE(ByteBuffer::isBigEndianSys);  // the processor's byte order, recorded by init
    BaseDataID* dstBase = BaseDataID::getDstBaseId();
    EXPECT_EQ(BaseDataID::dstBaseId, dstBase);
    EXPECT_STREQ(dstBase->c_str(), "DST_BASE");
    EXPECT_EQ(BaseDataID::getID(LDString("DST_BASE")), dstBase);
    ParamID::getID("PARAM_ANGLE_X");
    DrawDataID::getID(LDString("D_FACE"));
    PartsDataID::getID(LDString("PARTS_01"));

    Kinemo::dispose();
    EXPECT_EQ(ParamID::idlist, nullptr);
    EXPECT_EQ(BaseDataID::idlist_BaseDataID, nullptr);
    EXPECT_EQ(DrawDataID::idlist, nullptr);
    EXPECT_EQ(PartsDataID::idlist, nullptr);
    EXPECT_EQ(BaseDataID::dstBaseId, nullptr);

    Kinemo::init();
    EXPECT_EQ(BaseDataID::dstBaseId, nullptr);
    ParamID* again = ParamID::getID("PARAM_ANGLE_X");
    EXPECT_EQ(ParamID::idlist->size(), 1);
    EXPECT_STREQ(again->c_str(), "PARAM_ANGLE_X");
    EXPECT_EQ(ParamID::getID(RefString("PARAM_ANGLE_X", 13)), again);
    BaseDataID* dstBaseAgain = BaseDataID::getDstBaseId();
    EXPECT_EQ(BaseDataID::idlist_BaseDataID->size(), 1);
    EXPECT_EQ(BaseDataID::dstBaseId, dstBaseAgain);
    Kinemo::dispose();
}
