/*
 * Covers a map that keeps its pairs in one array in insertion order and adds a key on first
 * lookup. The tests go through operator[], then look at size, capacity and the raw pairs to see
 * what was stored.
 */
#include <gtest/gtest.h>

#include <string>

#include "kinemo/type/LDMap.h"
#include "kinemo/type/LDString.h"
#include "support/LibraryTest.h"
#include "support/RationedMemoryHolder.h"

using kinemo::LDMap;
using kinemo::LDString;

namespace {

using LDMapTest = kinemo::test::LibraryTest;
typedef LDMap<LDString, int*> Members;

}  // namespace

TEST_F(LDMapTest, MissingKeyAppendsANullSlotThatLaterLookupsFind) {
    Members map(nullptr);
    int value = 5;

    int*& slot = map[LDString("eyes")];
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(map.size(), 1);
    slot = &value;

    // A second key object with the same text finds the same slot, so keys match by content.
    EXPECT_EQ(&map[LDString("eyes")], &slot);
    EXPECT_EQ(map[LDString("eyes")], &value);
    EXPECT_EQ(map.size(), 1);
}

TEST_F(LDMapTest, KeysKeepInsertionOrderThroughGrowth) {
    Members map(nullptr);
    for (int i = 0; i < 11; ++i) {
        // The lookup alone inserts. Keys run from key10 down to key0, so sorted storage would fail
        // the order check.
        map[LDString(("key" + std::to_string(10 - i)).c_str())];
        if (i == 0) {
            EXPECT_EQ(map.capacity, 10);
        }
    }
    EXPECT_EQ(map.capacity, 20);
    ASSERT_EQ(map.size(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_STREQ(map.getPairs()[i].first.c_str(), ("key" + std::to_string(10 - i)).c_str());
        EXPECT_EQ(map.getPairs()[i].second, nullptr);
    }
}

TEST_F(LDMapTest, KeysAreCopies) {
    Members map(nullptr);
    LDString key("hair");
    map[key];
    key += "_front";
    EXPECT_STREQ(map.getPairs()[0].first.c_str(), "hair");
    EXPECT_EQ(map.getPairs()[0].first, LDString("hair"));
}

TEST_F(LDMapTest, ExactCapacityAndClear) {
    Members map(nullptr);
    map.prepare_capacity(3, true);
    EXPECT_EQ(map.capacity, 3);
    // Without the exact flag the capacity doubles: 3 * 2 = 6, though 4 would do.
    map.prepare_capacity(4, false);
    EXPECT_EQ(map.capacity, 6);

    map[LDString("a")];
    map.clear();
    EXPECT_EQ(map.size(), 0);
    EXPECT_EQ(map.capacity, 0);
    EXPECT_EQ(map.getPairs(), nullptr);
}

TEST_F(LDMapTest, WithoutMemoryALookupStoresNothing) {
    kinemo::test::RationedMemory memory(0);
    Members map(memory.memoryParam());
    int value = 1;
    // No pair can be stored, yet the lookup still returns a slot that can be written; the next
    // lookup reads null again.
    map[LDString("x")] = &value;
    EXPECT_EQ(map.size(), 0);
    EXPECT_EQ(map[LDString("x")], nullptr);
}
