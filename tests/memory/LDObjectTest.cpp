/*
 * Checks which memory each form of new on an LDObject draws from, and what becomes of the block on
 * delete, on null and when no page is to be had. The fixture starts UtMemory on a
 * CountingAllocator before a test and releases it afterwards, so a page not given back fails the
 * test that lost it. Probe counts constructor and destructor runs, while inTmpHolder tells a
 * block's origin from its page header.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kinemo/memory/APageHeader.h"
#include "kinemo/memory/LDObject.h"
#include "kinemo/memory/MHPageHeaderFixed.h"
#include "kinemo/memory/MHPageHeaderTmp.h"
#include "kinemo/memory/MemoryHolderFixed.h"
#include "kinemo/memory/MemoryHolderTmp.h"
#include "kinemo/memory/MemoryParam.h"
#include "kinemo/memory/UtMemory.h"
#include "memory/CountingAllocator.h"

using kinemo::APageHeader;
using kinemo::LDAllocator;
using kinemo::LDObject;
using kinemo::MemoryHolderFixed;
using kinemo::MemoryHolderTmp;
using kinemo::MemoryParam;
using kinemo::MHPageHeaderTmp;
using kinemo::UtMemory;
using kinemo::test::CountingAllocator;

namespace {

// Counts constructions and destructions.
class Probe : public LDObject {
public:
    Probe() { ++constructed; }
    ~Probe() override { ++destroyed; }

    double payload[3] = {1.0, 2.0, 3.0};
    // Static, so the counts carry over from test to test until SetUp sets them back to 0.
    static int constructed;
    static int destroyed;
};

int Probe::constructed = 0;
int Probe::destroyed = 0;

// Finds the block's page header and looks for that address in both page lists of every bin. The
// header is only compared, not read as a temporary page, so a block of another holder just yields
// false.
bool inTmpHolder(const void* block) {
    const MHPageHeaderTmp* page = static_cast<const MHPageHeaderTmp*>(APageHeader::getHeaderOfBlock(block));
    for (int binIndex = 0; binIndex < MemoryHolderTmp::BIN_COUNT; ++binIndex) {
        kinemo::MHBin* bin = UtMemory::tmpMemoryHolderImpl->getBin(binIndex);
        for (MHPageHeaderTmp* cursor = bin->pages; cursor; cursor = cursor->nextPage) {
            if (cursor == page) return true;
        }
        for (MHPageHeaderTmp* cursor = bin->fullPages; cursor; cursor = cursor->nextPage) {
            if (cursor == page) return true;
        }
    }
    return false;
}

class LDObjectTest : public testing::Test {
protected:
    void SetUp() override {
        Probe::constructed = 0;
        Probe::destroyed = 0;
        UtMemory::staticInit_notForClientCall(&allocator);
        ownHolder = new (UtMemory::tmpMemoryParam) MemoryHolderFixed(LDAllocator::MAIN, "owner", 1024);
        ownParam = new (UtMemory::tmpMemoryParam) MemoryParam(ownHolder, nullptr);
    }
    // The holder's destructor hands its pages back through the allocator that staticInit set, so
    // both deletes come before the static release. The counts are read last, once every page
    // should be back.
    void TearDown() override {
        delete ownParam;
        delete ownHolder;
        UtMemory::staticRelease_notForClientCall();
        EXPECT_EQ(allocator.liveCount(), 0);
        EXPECT_EQ(allocator.unknownFrees, 0);
    }

    CountingAllocator allocator;
    MemoryHolderFixed* ownHolder = nullptr;
    MemoryParam* ownParam = nullptr;
};

TEST_F(LDObjectTest, EveryObjectFormWithoutFileAndLineTakesItsBlockFromTheTemporaryMemory) {
    Probe* plain = new Probe();
    Probe* named = new (ownParam) Probe();
    Probe* namedStatic = new (UtMemory::staticMemoryParam) Probe();
    Probe* several = new Probe[4];

    for (const void* object :
         {static_cast<void*>(plain), static_cast<void*>(named), static_cast<void*>(namedStatic)}) {
        EXPECT_TRUE(inTmpHolder(object));
    }
    // No page here shows that ownParam was ignored: a single block from ownHolder would have made
    // one.
    EXPECT_EQ(ownHolder->getPages(), nullptr);
    EXPECT_EQ(Probe::constructed, 7);
    EXPECT_EQ(several[3].payload[2], 3.0);

    delete plain;
    delete named;
    delete namedStatic;
    delete[] several;
    EXPECT_EQ(Probe::destroyed, 7);

    // An array of a class with a destructor may begin with an element count, so several need not
    // be the start of its block. Calling the operator directly gives the block address that
    // inTmpHolder needs.
    void* arrayBlock = Probe::operator new[](5 * sizeof(Probe));
    EXPECT_TRUE(inTmpHolder(arrayBlock));
    Probe::operator delete[](arrayBlock);
}

TEST_F(LDObjectTest, FormWithFileAndLineHonoursItsContext) {
    Probe* inOwner = new (ownParam, __FILE__, __LINE__) Probe();
    Probe* inTmp = new (static_cast<MemoryParam*>(nullptr), __FILE__, __LINE__) Probe();

    EXPECT_EQ(APageHeader::getHeaderOfBlock(inOwner), static_cast<APageHeader*>(ownHolder->getPages()));
    EXPECT_TRUE(inTmpHolder(inTmp));

    delete inOwner;  // runs the destructor; the fixed holder keeps the block until it is cleared
    delete inTmp;
    EXPECT_EQ(Probe::destroyed, 2);
    EXPECT_NE(ownHolder->getPages(), nullptr);
}

// ownHolder would not reuse a freed block, so equal addresses also show that the block came from
// temporary memory.
TEST_F(LDObjectTest, DeletedObjectsBlockIsReusedByTheNextObject) {
    Probe* first = new (ownParam) Probe();
    delete first;
    Probe* second = new (ownParam) Probe();
    EXPECT_EQ(second, first);
    delete second;
}

TEST_F(LDObjectTest, PlacementFormConstructsInTheGivenBlock) {
    void* block = UtMemory::malloc_exe(nullptr, sizeof(Probe));
    Probe* placed = new (block) Probe();
    EXPECT_EQ(static_cast<void*>(placed), block);
    // Ends the object but leaves its block allocated; free_exe returns that separately below.
    placed->~Probe();
    // The block is still in use: the next request gets another one.
    void* next = UtMemory::malloc_exe(nullptr, sizeof(Probe));
    EXPECT_NE(next, block);
    UtMemory::free_exe(next);
    UtMemory::free_exe(block);
}

TEST_F(LDObjectTest, ObjectWithoutMemoryIsNullAndNotConstructed) {
    // Requests made so far still count: after 2 of them failAfter is 2, and the third is refused.
    allocator.failAfter = static_cast<int>(allocator.requests.size());
    // Fill the temporary bin of Probe so that the next object needs a new page.
    std::vector<Probe*> probes;
    for (;;) {
        Probe* probe = new Probe();
        if (!probe) break;
        probes.push_back(probe);
        // Ends the loop if pages keep coming despite failAfter.
        ASSERT_LT(probes.size(), 200u);
    }
    EXPECT_EQ(Probe::constructed, static_cast<int>(probes.size()));
    // ownHolder has no page yet, so even its first block needs the refused request.
    EXPECT_EQ(new (ownParam, __FILE__, __LINE__) Probe(), nullptr);
    EXPECT_EQ(Probe::constructed, static_cast<int>(probes.size()));
    allocator.failAfter = -1;
    for (Probe* probe : probes) delete probe;
}

TEST_F(LDObjectTest, DeleteOfNullDoesNothing) {
    Probe* none = nullptr;
    int releasesBefore = static_cast<int>(allocator.releases.size());
    delete none;
    // A delete expression on null need not reach operator delete, so the operator is also called
    // directly.
    LDObject::operator delete(nullptr);
    EXPECT_EQ(static_cast<int>(allocator.releases.size()), releasesBefore);
}

}  // namespace
