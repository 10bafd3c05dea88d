#include <gtest/gtest.h>

#include <string>
#include <vector>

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

using IDTest = kinemo::test::LibraryTest;

// 32-bit FNV-1a, the hash of the registry's name index.
unsigned int fnv1a(const std::string& bytes) {
    unsigned int hash = 2166136261u;
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 16777619u;
    return hash;
}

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

// Many names, looked up again through every form in a scrambled order, answer the
// objects of their first lookup, and the list keeps first-lookup order. Names that
// differ only in their last byte or in a byte after a zero stay apart, and the
// unset string stays apart from "" after the buckets have been doubled several
// times.
TEST_F(IDTest, HashedLookupAnswersTheFirstObjectOfEachNameInListOrder) {
    const int nameCount = 3000;
    std::vector<std::string> names;
    for (int i = 0; i < nameCount; ++i) names.push_back("N" + std::to_string(i));
    names.push_back(std::string("N1\0x", 4));
    names.push_back(std::string("N1\0y", 4));
    // The index holds names of up to 20 bytes itself; longer ones are compared
    // through the identifier. Each pair below has one 32-bit FNV-1a hash.
    for (const char* tail : {"", "a", "b"}) {
        names.push_back(std::string(20, 'L') + tail);
        names.push_back(std::string(40, 'L') + tail);
    }
    ASSERT_EQ(fnv1a("C_BOC0X"), fnv1a("C_BS2TA"));
    ASSERT_EQ(fnv1a("LONG_NAME_PREFIX_AT948"), fnv1a("LONG_NAME_PREFIX_A08PA"));
    for (const char* name : {"C_BOC0X", "C_BS2TA", "LONG_NAME_PREFIX_AT948", "LONG_NAME_PREFIX_A08PA"}) {
        names.push_back(name);
    }
    names.push_back("");

    std::vector<DrawDataID*> drawables;
    std::vector<ParamID*> params;
    for (const std::string& name : names) {
        RefString bytes(name.data(), static_cast<int>(name.size()));
        drawables.push_back(DrawDataID::getID(bytes));
        params.push_back(ParamID::getID(bytes));
    }
    DrawDataID* unset = DrawDataID::getID(LDString());
    ASSERT_EQ(DrawDataID::idlist->size(), static_cast<int>(names.size()) + 1);
    EXPECT_NE(unset, drawables.back());
    EXPECT_EQ(DrawDataID::getID(LDString()), unset);

    const int checkedCount = static_cast<int>(names.size()) - 1;  // "" is checked below
    for (int step = 0; step < checkedCount; ++step) {
        int i = (step * 7919) % checkedCount;
        const std::string& name = names[i];
        RefString bytes(name.data(), static_cast<int>(name.size()));
        EXPECT_EQ((*DrawDataID::idlist)[i], drawables[i]);
        EXPECT_EQ(DrawDataID::getID(bytes), drawables[i]) << i;
        EXPECT_EQ(DrawDataID::getID(LDString(name.data(), static_cast<int>(name.size()))), drawables[i]) << i;
        EXPECT_EQ(ParamID::getID(bytes), params[i]) << i;
    }
    // The byte form ignores the cached hash, so it meets the latest empty name, the
    // unset one; the string form compares the hash too and finds "" itself.
    EXPECT_EQ(DrawDataID::getID(RefString("", 0)), unset);
    EXPECT_EQ(DrawDataID::getID(LDString("")), drawables.back());
    // The text form stops at the zero byte: "N1\0x" as text is "N1".
    EXPECT_EQ(ParamID::getID(names[nameCount].c_str()), params[1]);
    EXPECT_EQ(DrawDataID::idlist->size(), static_cast<int>(names.size()) + 1);
    EXPECT_EQ(ParamID::idlist->size(), static_cast<int>(names.size()));
}

// After a release the index starts over with the new list.
TEST(IDLifecycle, IndexStartsOverAfterARelease) {
    Kinemo::init();
    PartsDataID* before = PartsDataID::getID(LDString("PART"));
    ASSERT_NE(before, nullptr);
    ID::releaseStoredIDs_notForClientCall();
    PartsDataID* other = PartsDataID::getID(LDString("OTHER"));
    PartsDataID* after = PartsDataID::getID(LDString("PART"));
    EXPECT_NE(after, other);
    EXPECT_STREQ(after->c_str(), "PART");
    EXPECT_EQ(PartsDataID::idlist->size(), 2);
    EXPECT_EQ(PartsDataID::getID(RefString("OTHER", 5)), other);
    Kinemo::dispose();
}
