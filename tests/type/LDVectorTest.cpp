/*
 * Checks a growable array through its size, capacity and storage pointer. Two growth rules run
 * through the tests: pushing starts at 10 slots and then doubles, while a capacity request, an
 * assign, a size update or an insert into an empty vector grows to exactly what is needed.
 * Positions are iterators made of an index and the vector, so a test can also build one that lies
 * outside. The last two tests cover failed allocations and elements that hold text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinemo/memory/UtMemory.h"
#include "kinemo/type/LDString.h"
#include "kinemo/type/LDVector.h"
#include "support/LibraryTest.h"
#include "support/RationedMemoryHolder.h"

using kinemo::LDString;
using kinemo::LDVector;

namespace {

using LDVectorTest = kinemo::test::LibraryTest;

// Copies the elements out so that the whole content can be compared in one check.
std::vector<int> contentOf(LDVector<int>& vector) {
    return std::vector<int>(vector.getPtr(), vector.getPtr() + vector.size());
}

// Goes through push_back(), so an empty vector ends up with 10 slots for up to ten values.
void fill(LDVector<int>& vector, std::initializer_list<int> values) {
    for (int value : values) vector.push_back(value);
}

}  // namespace

TEST_F(LDVectorTest, PushBackGrowsToTenThenDoubles) {
    LDVector<int> vector(nullptr);
    EXPECT_EQ(vector.getCapacity(), 0);
    EXPECT_EQ(vector.getPtr(), nullptr);
    std::vector<int> capacities;
    for (int i = 0; i < 21; ++i) {
        vector.push_back(i * 3);
        capacities.push_back(vector.getCapacity());
    }
    // Entry i is the capacity after i + 1 pushes: the 10th still fits, the 11th doubles 10 to 20
    // and the 21st doubles 20 to 40.
    EXPECT_EQ(capacities.front(), 10);
    EXPECT_EQ(capacities[9], 10);
    EXPECT_EQ(capacities[10], 20);
    EXPECT_EQ(capacities[20], 40);
    ASSERT_EQ(vector.size(), 21);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(vector[i], i * 3);
}

TEST_F(LDVectorTest, ExplicitCapacityIsExactAndLaterPushesDoubleIt) {
    LDVector<int> vector(nullptr);
    vector.prepare_capacity(5);
    EXPECT_EQ(vector.getCapacity(), 5);
    vector.prepare_capacity(3);
    EXPECT_EQ(vector.getCapacity(), 5);
    // The sixth push finds all 5 slots taken and doubles them to 10.
    for (int i = 0; i < 6; ++i) vector.push_back(i);
    EXPECT_EQ(vector.getCapacity(), 10);
    EXPECT_EQ(contentOf(vector), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(LDVectorTest, PushBackOfItsOwnElementSurvivesTheGrowth) {
    LDVector<int> vector(nullptr);
    // Ten values fill the first storage, so the next push must grow it.
    for (int i = 0; i < 10; ++i) vector.push_back(100 + i);
    vector.push_back(vector[3]);  // the storage moves while the value is read
    EXPECT_EQ(vector.size(), 11);
    EXPECT_EQ(vector[10], 103);
}

TEST_F(LDVectorTest, SizedConstructorTakesSizeAsGivenAndZeroesOnRequest) {
    LDVector<int> zeroed(kinemo::UtMemory::tmpMemoryParam, 4, 4, true);
    EXPECT_EQ(zeroed.getCapacity(), 4);
    EXPECT_EQ(contentOf(zeroed), (std::vector<int>{0, 0, 0, 0}));

    LDVector<int> reserved(kinemo::UtMemory::tmpMemoryParam, 8, 0, false);
    EXPECT_EQ(reserved.size(), 0);
    EXPECT_EQ(reserved.getCapacity(), 8);

    LDVector<int> none(kinemo::UtMemory::tmpMemoryParam, 0, 0, false);
    EXPECT_EQ(none.getCapacity(), 0);
    EXPECT_EQ(none.getPtr(), nullptr);
}

TEST_F(LDVectorTest, SizedConstructorReportsANullMemoryParamAndStillWorks) {
    // Capturing has to start before the vector exists, since its constructor prints the message.
    testing::internal::CaptureStdout();
    LDVector<float> vector(nullptr, 2, 2, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "BREAK POINT@LDVector\n");
    EXPECT_EQ(vector.getCapacity(), 2);
    EXPECT_EQ(vector[1], 0.0f);
}

TEST_F(LDVectorTest, UpdateSizeShrinksInPlaceAndFillsOnlyNewSlots) {
    LDVector<int> vector(nullptr);
    fill(vector, {1, 2, 3, 4});
    int* storage = vector.getPtr();

    vector.updateSize(2, -1);
    EXPECT_EQ(vector.size(), 2);
    EXPECT_EQ(vector.getCapacity(), 10);
    EXPECT_EQ(vector.getPtr(), storage);

    // Growth is exact, 12 rather than 20. The slots that held 3 and 4 count as new after the
    // shrink and get 7 as well.
    vector.updateSize(12, 7);
    EXPECT_EQ(vector.getCapacity(), 12);
    EXPECT_EQ(contentOf(vector), (std::vector<int>{1, 2, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}));
}

TEST_F(LDVectorTest, AssignGrowsExactlyAndOverwritesEverySlot) {
    LDVector<unsigned short> vector(nullptr);
    vector.push_back(9);
    // 13 exceeds the 10 slots left by the push, and the capacity becomes 13, not 20.
    vector.assign(13, 4);
    EXPECT_EQ(vector.size(), 13);
    EXPECT_EQ(vector.getCapacity(), 13);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(vector[i], 4);

    vector.assign(2, 5);
    EXPECT_EQ(vector.size(), 2);
    EXPECT_EQ(vector.getCapacity(), 13);
    EXPECT_EQ(vector[0], 5);
}

TEST_F(LDVectorTest, EraseShiftsDownAndIgnoresPositionsOutside) {
    LDVector<int> vector(nullptr);
    fill(vector, {10, 20, 30, 40});

    // The result keeps the erased index, which now holds the following element; after erasing the
    // last one it equals end().
    LDVector<int>::iterator next = vector.erase(LDVector<int>::iterator(1, &vector));
    EXPECT_EQ(next.getIndex(), 1);
    EXPECT_EQ(*next, 30);
    EXPECT_EQ(contentOf(vector), (std::vector<int>{10, 30, 40}));

    next = vector.erase(LDVector<int>::iterator(2, &vector));  // the last one
    EXPECT_EQ(next, vector.end());
    EXPECT_EQ(contentOf(vector), (std::vector<int>{10, 30}));

    // With two elements left, index 2 is end() itself; like -1 and 5 it comes back unchanged.
    for (int outside : {-1, 2, 5}) {
        LDVector<int>::iterator position(outside, &vector);
        EXPECT_EQ(vector.erase(position), position);
        EXPECT_EQ(contentOf(vector), (std::vector<int>{10, 30}));
    }
}

TEST_F(LDVectorTest, InsertAtTheEndAppendsAndAtTheFrontShiftsEverything) {
    LDVector<int> source(nullptr);
    fill(source, {7, 8, 9});
    LDVector<int> vector(nullptr);
    fill(vector, {1, 2});

    vector.insert(vector.end(), source.begin(), source.end());
    EXPECT_EQ(contentOf(vector), (std::vector<int>{1, 2, 7, 8, 9}));

    LDVector<int>::iterator second = source.begin();
    ++second;
    vector.insert(vector.begin(), second, source.end());
    EXPECT_EQ(contentOf(vector), (std::vector<int>{8, 9, 1, 2, 7, 8, 9}));

    LDVector<int> exact(nullptr);
    exact.insert(exact.begin(), source.begin(), source.end());
    EXPECT_EQ(exact.getCapacity(), 3);

    // Neither of these calls inserts: the first range runs backwards, and position 99 lies beyond
    // the end. The size stays 5 + 2 = 7.
    vector.insert(vector.begin(), source.end(), source.begin());  // reversed range
    vector.insert(LDVector<int>::iterator(99, &vector), source.begin(), source.end());
    EXPECT_EQ(vector.size(), 7);
}

TEST_F(LDVectorTest, WithoutMemoryNothingIsStored) {
    kinemo::test::RationedMemory memory(1);  // the first storage only
    LDVector<int> vector(memory.memoryParam());
    // The first push uses up the one allocation for 10 slots; the last two would need a second one
    // and are dropped.
    for (int i = 0; i < 12; ++i) vector.push_back(i);
    EXPECT_EQ(vector.size(), 10);
    EXPECT_EQ(vector.getCapacity(), 10);
    int* storage = vector.getPtr();

    LDVector<int> source(nullptr);
    fill(source, {1, 2});
    // Each of these four calls needs more than 10 slots. They have to give up before touching an
    // element, or assign() would leave fives behind.
    vector.insert(vector.begin(), source.begin(), source.end());
    vector.assign(11, 5);
    vector.updateSize(11, 5);
    vector.prepare_capacity(50);
    EXPECT_EQ(vector.size(), 10);
    EXPECT_EQ(vector.getCapacity(), 10);
    EXPECT_EQ(vector.getPtr(), storage);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(vector[i], i);

    // Size 4 is asked for, but without storage the size has to stay 0 as well.
    LDVector<int> unsized(memory.memoryParam(), 4, 4, false);
    EXPECT_EQ(unsized.size(), 0);
    EXPECT_EQ(unsized.getCapacity(), 0);
}

TEST_F(LDVectorTest, StringElementsAreCopiedAndSurviveRelocation) {
    std::vector<std::string> expected;
    LDVector<LDString> strings(nullptr);
    // 25 strings move the storage twice, at the 11th and the 21st push.
    for (int i = 0; i < 25; ++i) {
        LDString text(("error " + std::to_string(i)).c_str());
        strings.push_back(text, true);
        text += " changed";  // the element is a copy
        expected.push_back("error " + std::to_string(i));
    }
    EXPECT_EQ(strings.getCapacity(), 40);
    for (int i = 0; i < 25; ++i) {
        EXPECT_STREQ(strings[i].c_str(), expected[i].c_str());
        EXPECT_EQ(strings[i].getHashcode(), LDString(expected[i].c_str()).getHashcode());
    }
}
