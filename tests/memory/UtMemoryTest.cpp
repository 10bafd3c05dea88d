/*
 * Runs the static memory front through complete start and stop cycles and checks where each kind
 * of block comes from and goes back to. A counting allocator sits underneath and logs requests,
 * releases, init and dispose, so a test can compare what was drawn with what came back. The
 * lifecycle tests start and stop the front by hand because they look at the state before, between
 * and after. The MemoryFrontTest cases get a running front from the fixture and have their balance
 * checked in TearDown. The front is process-wide state, so each start needs its stop before the
 * next test begins.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kinemo/memory/APageHeader.h"
#include "kinemo/memory/LDUnmanagedObject.h"
#include "kinemo/memory/MHPageHeaderFixed.h"
#include "kinemo/memory/MHPageHeaderTmp.h"
#include "kinemo/memory/MemoryHolderFixed.h"
#include "kinemo/memory/MemoryHolderSocket.h"
#include "kinemo/memory/MemoryHolderTmp.h"
#include "kinemo/memory/MemoryParam.h"
#include "kinemo/memory/UtMemory.h"
#include "memory/CountingAllocator.h"

using kinemo::APageHeader;
using kinemo::LDAllocator;
using kinemo::LDUnmanagedObject;
using kinemo::MemoryHolderFixed;
using kinemo::MemoryHolderTmp;
using kinemo::MemoryParam;
using kinemo::MHBin;
using kinemo::MHPageHeaderFixed;
using kinemo::MHPageHeaderTmp;
using kinemo::UtMemory;
using kinemo::test::CountingAllocator;

namespace {

// Alignment unit for block addresses: the size of a pointer, for example 8 on a 64-bit build.
const unsigned int W = sizeof(void*);

// True when header is a page of the process-wide temporary holder.
bool isTmpPage(const APageHeader* header) {
    // A page hangs in one of two lists of its bin, the one with room or the full one, so both are
    // searched in each bin. The header is compared by address and not read.
    for (int binIndex = 0; binIndex < MemoryHolderTmp::BIN_COUNT; ++binIndex) {
        // The holder pointer is null once the front has stopped, so this helper may run only
        // between start and stop.
        MHBin* bin = UtMemory::tmpMemoryHolderImpl->getBin(binIndex);
        for (MHPageHeaderTmp* page = bin->pages; page; page = page->nextPage) {
            if (page == header) return true;
        }
        for (MHPageHeaderTmp* page = bin->fullPages; page; page = page->nextPage) {
            if (page == header) return true;
        }
    }
    return false;
}

// True when header is a page of holder.
bool isPageOf(const MemoryHolderFixed* holder, const APageHeader* header) {
    // Same two-list search as isTmpPage, but a fixed holder has no bins and keeps a single pair of
    // lists.
    for (MHPageHeaderFixed* page = holder->getPages(); page; page = page->nextPage) {
        if (page == header) return true;
    }
    for (MHPageHeaderFixed* page = holder->getFullPages(); page; page = page->nextPage) {
        if (page == header) return true;
    }
    return false;
}

// Starts the memory front over a counting allocator and stops it after the test.
class MemoryFrontTest : public testing::Test {
protected:
    // The front keeps a pointer to the fixture's allocator, which therefore has to outlive the
    // release in TearDown. As a member of the fixture it does.
    void SetUp() override { UtMemory::staticInit_notForClientCall(&allocator); }
    // The release has to come before the counts are read: pages of the static and temporary
    // holders are still live until then. A test that leaves blocks unfreed still passes, because
    // stopping returns whole pages.
    void TearDown() override {
        UtMemory::staticRelease_notForClientCall();
        EXPECT_EQ(allocator.liveCount(), 0);
        EXPECT_EQ(allocator.unknownFrees, 0);
        EXPECT_EQ(allocator.typeMismatches, 0);
    }

    // googletest builds a new fixture object for each test, so the counters and logs start empty
    // every time.
    CountingAllocator allocator;
};

TEST(UtMemoryLifecycle, EveryPageRequestOfAStartAndStopGoesThroughTheAllocator) {
    CountingAllocator allocator;

    // No fixture here: the test has to read the allocator's log after the stop, and the fixture
    // stops the front only in TearDown.
    UtMemory::staticInit_notForClientCall(&allocator);

    EXPECT_EQ(allocator.initCount, 1);
    EXPECT_EQ(UtMemory::allocator, &allocator);
    // First the temporary holder object itself, then its page for the socket
    // and the MemoryParams; all ordinary memory.
    ASSERT_GE(allocator.requests.size(), 2u);
    // The log starts with init and then the first request, so the allocator is initialised before
    // it is asked for memory.
    EXPECT_EQ(allocator.events.substr(0, 2), "ia");
    EXPECT_EQ(allocator.requests[0].size, sizeof(MemoryHolderTmp));
    // The first request is the holder object itself. The last release below is matched against
    // this same entry.
    EXPECT_EQ(allocator.requests[0].ptr, static_cast<void*>(UtMemory::tmpMemoryHolderImpl));
    for (const CountingAllocator::Request& request : allocator.requests)
        EXPECT_EQ(request.type, LDAllocator::MAIN);

    // One block from each holder makes both of them own pages at the stop. Filling all 100 bytes
    // proves that the whole requested size is writable.
    void* tmpBlock = UtMemory::malloc_exe(nullptr, 100);
    void* staticBlock = UtMemory::malloc_exe(UtMemory::staticMemoryParam, 100);
    std::memset(tmpBlock, 1, 100);
    std::memset(staticBlock, 2, 100);
    // Taken after the last allocation, so it is the total the stop has to give back. Equal numbers
    // of requests and releases, with no live page and no unknown free, mean each page was returned
    // exactly once.
    int requestsWhileRunning = static_cast<int>(allocator.requests.size());
    EXPECT_GE(requestsWhileRunning, 4);  // + a bin-2 page and the first static page

    UtMemory::staticRelease_notForClientCall();

    EXPECT_EQ(allocator.initCount, 1);
    EXPECT_EQ(allocator.disposeCount, 1);
    EXPECT_EQ(allocator.liveCount(), 0);
    EXPECT_EQ(allocator.unknownFrees, 0);
    EXPECT_EQ(allocator.typeMismatches, 0);
    EXPECT_EQ(static_cast<int>(allocator.releases.size()), requestsWhileRunning);
    // dispose comes last, after every page is back; the holder object goes back just before it.
    EXPECT_EQ(allocator.events.back(), 'd');
    EXPECT_EQ(allocator.releases.back().ptr, allocator.requests[0].ptr);
}

TEST(UtMemoryLifecycle, StartBuildsTheTwoProcessWideHoldersAndTheirContexts) {
    // Starting with a null allocator is allowed. Page memory then comes from the C heap, and the
    // holders are built just the same.
    UtMemory::staticInit_notForClientCall(nullptr);

    EXPECT_EQ(UtMemory::allocator, nullptr);
    ASSERT_NE(UtMemory::tmpMemoryHolderImpl, nullptr);
    EXPECT_STREQ(UtMemory::tmpMemoryHolderImpl->getHolderName(), "global-tmp");
    EXPECT_EQ(UtMemory::tmpMemoryHolderImpl->getAllocType(), LDAllocator::MAIN);
    ASSERT_NE(UtMemory::tmpMemoryHolder, nullptr);
    // The context points to the socket and the socket forwards to the real holder. Code that needs
    // the bins has to go through tmpMemoryHolderImpl, as isTmpPage does.
    EXPECT_EQ(UtMemory::tmpMemoryHolder->getTargetHolder(), UtMemory::tmpMemoryHolderImpl);
    ASSERT_NE(UtMemory::tmpMemoryParam, nullptr);
    EXPECT_EQ(UtMemory::tmpMemoryParam->getMemoryHolderMain(), UtMemory::tmpMemoryHolder);
    EXPECT_EQ(UtMemory::tmpMemoryParam->getMemoryHolderGPU(), nullptr);
    ASSERT_NE(UtMemory::staticMemoryHolder, nullptr);
    EXPECT_STREQ(UtMemory::staticMemoryHolder->getHolderName(), "global-static");
    EXPECT_EQ(UtMemory::staticMemoryHolder->getHolderPageSize(), 4096u);
    ASSERT_NE(UtMemory::staticMemoryParam, nullptr);
    EXPECT_EQ(UtMemory::staticMemoryParam->getMemoryHolderMain(), UtMemory::staticMemoryHolder);
    EXPECT_EQ(UtMemory::staticMemoryParam->getMemoryHolderGPU(), nullptr);
    // The socket, the temporary context and the static holder and context all
    // live in blocks of the temporary holder.
    EXPECT_TRUE(isTmpPage(APageHeader::getHeaderOfBlock(UtMemory::tmpMemoryHolder)));
    EXPECT_TRUE(isTmpPage(APageHeader::getHeaderOfBlock(UtMemory::tmpMemoryParam)));
    EXPECT_TRUE(isTmpPage(APageHeader::getHeaderOfBlock(UtMemory::staticMemoryHolder)));
    EXPECT_TRUE(isTmpPage(APageHeader::getHeaderOfBlock(UtMemory::staticMemoryParam)));

    UtMemory::staticRelease_notForClientCall();
}

TEST(UtMemoryLifecycle, StartAndStopRepeatWithOneInitAndOneDisposePerCycle) {
    // Declared outside the loop so that the counts add up over the cycles: after cycle 2 both init
    // and dispose must stand at 2. An extra or a missing call in one cycle would show in the next
    // comparison.
    CountingAllocator allocator;
    for (int cycle = 1; cycle <= 3; ++cycle) {
        UtMemory::staticInit_notForClientCall(&allocator);
        void* block = UtMemory::malloc_exe(nullptr, 40);
        ASSERT_NE(block, nullptr);
        UtMemory::free_exe(block);
        UtMemory::staticRelease_notForClientCall();
        EXPECT_EQ(allocator.initCount, cycle);
        EXPECT_EQ(allocator.disposeCount, cycle);
        EXPECT_EQ(allocator.liveCount(), 0);
    }
    // Two equal letters side by side would mean two inits or two disposes with nothing logged
    // between them, which the final counts alone would not reveal.
    EXPECT_EQ(allocator.events.find("ii"), std::string::npos);
    EXPECT_EQ(allocator.events.find("dd"), std::string::npos);
}

TEST(UtMemoryLifecycle, AfterStopTheFrontAnswersNullInsteadOfUsingFreedHolders) {
    UtMemory::staticInit_notForClientCall(nullptr);
    UtMemory::staticRelease_notForClientCall();

    // The stop clears these pointers, and the calls below depend on it: with a stale pointer,
    // malloc_exe would reach into a holder whose memory has already been returned.
    EXPECT_EQ(UtMemory::tmpMemoryParam, nullptr);
    EXPECT_EQ(UtMemory::staticMemoryParam, nullptr);
    EXPECT_EQ(UtMemory::tmpMemoryHolderImpl, nullptr);
    EXPECT_EQ(UtMemory::malloc_exe(nullptr, 16), nullptr);
    // Freeing null has to be harmless even when no holder exists any more.
    UtMemory::free_exe(nullptr);
}

// The allocator refuses every request after the first `granted` ones.
class RefusingStartTest : public testing::TestWithParam<int> {};

// Runs once for each granted count. Whatever part of the start succeeded, the stop must still be
// called, must give back what was granted and must dispose the allocator once.
TEST_P(RefusingStartTest, StartWithoutMemoryLeavesAFrontThatAnswersNullAndStopsCleanly) {
    CountingAllocator allocator;
    // Has to be set before the start, since the requests to be refused are the ones the start
    // makes.
    allocator.failAfter = GetParam();

    UtMemory::staticInit_notForClientCall(&allocator);
    // With 1 granted the holder object exists but has no page behind it, and the answer must be
    // null just as with 0 granted.
    EXPECT_EQ(UtMemory::malloc_exe(nullptr, 16), nullptr);
    UtMemory::staticRelease_notForClientCall();

    EXPECT_EQ(allocator.initCount, 1);
    EXPECT_EQ(allocator.disposeCount, 1);
    EXPECT_EQ(allocator.liveCount(), 0);
    EXPECT_EQ(allocator.unknownFrees, 0);
}

// 0: not even the temporary holder object; 1: no page for the socket.
INSTANTIATE_TEST_SUITE_P(UtMemoryLifecycle, RefusingStartTest, testing::Values(0, 1));

TEST(UtMemoryLifecycle, StartWithoutAStaticPageStillServesBothContexts) {
    CountingAllocator allocator;
    UtMemory::staticInit_notForClientCall(&allocator);
    // Sets the limit to the number of requests already made, so the start is complete and the very
    // next page request is refused.
    allocator.failAfter = static_cast<int>(allocator.requests.size());

    // The static holder draws its first page on the first allocation and not during the start,
    // which is why the refusal shows up here.
    EXPECT_EQ(UtMemory::malloc_exe(UtMemory::staticMemoryParam, 16), nullptr);
    EXPECT_NE(UtMemory::malloc_exe(nullptr, 16), nullptr);  // the temporary page has room
    UtMemory::staticRelease_notForClientCall();
    EXPECT_EQ(allocator.liveCount(), 0);
}

TEST_F(MemoryFrontTest, NullContextDrawsFromTheTemporaryHolderANamedOneFromItsHolder) {
    void* tmpBlock = UtMemory::malloc_exe(nullptr, 24);
    void* viaTmpParam = UtMemory::malloc_exe(UtMemory::tmpMemoryParam, 24);
    void* staticBlock = UtMemory::malloc_exe(UtMemory::staticMemoryParam, 24);
    // The debug entry point takes the same route as malloc_exe and must land in the same holder.
    // File and line do not affect where the block comes from.
    void* debugBlock = UtMemory::malloc_debug(UtMemory::staticMemoryParam, 24, __FILE__, __LINE__);

    EXPECT_TRUE(isTmpPage(APageHeader::getHeaderOfBlock(tmpBlock)));
    EXPECT_TRUE(isTmpPage(APageHeader::getHeaderOfBlock(viaTmpParam)));
    EXPECT_TRUE(isPageOf(UtMemory::staticMemoryHolder, APageHeader::getHeaderOfBlock(staticBlock)));
    EXPECT_TRUE(isPageOf(UtMemory::staticMemoryHolder, APageHeader::getHeaderOfBlock(debugBlock)));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(staticBlock) % W, 0u);
    // Only the temporary blocks are freed one by one. The two static blocks stay in their pages
    // until the front stops.
    UtMemory::free_exe(tmpBlock);
    UtMemory::free_debug(viaTmpParam, __FILE__, __LINE__);
}

TEST_F(MemoryFrontTest, FreeByAddressWorksForABlockOfAnyHolder) {
    // A local holder, so its pages go back when the test body ends, before TearDown stops the
    // front and counts live pages. It is declared before the MemoryParam that points to it, so it
    // is also destroyed after it.
    MemoryHolderFixed ownHolder(LDAllocator::MAIN, "own", 1024);
    MemoryParam ownParam(&ownHolder, nullptr);

    void* tmpBlock = UtMemory::malloc_exe(nullptr, 16);
    // Big enough to get a page of its own, which is why freeing it lowers the live page count by
    // exactly one further down.
    void* largeTmpBlock = UtMemory::malloc_exe(nullptr, 4000);
    void* staticBlock = UtMemory::malloc_exe(UtMemory::staticMemoryParam, 16);
    void* ownBlock = UtMemory::malloc_exe(&ownParam, 16);
    // Taken once all four blocks exist. Later allocations in this test must fit into pages that
    // are already there.
    int livePages = allocator.liveCount();

    // A temporary block is reused at once; the large block's page goes back.
    UtMemory::free_exe(tmpBlock);
    // Getting the same address again shows that the freed temporary block went back to its bin and
    // is handed out first.
    EXPECT_EQ(UtMemory::malloc_exe(nullptr, 16), tmpBlock);
    UtMemory::free_exe(largeTmpBlock);
    EXPECT_EQ(allocator.liveCount(), livePages - 1);

    // Fixed-holder blocks stay where they are until their holder is cleared.
    std::memset(staticBlock, 0x3C, 16);
    std::memset(ownBlock, 0x4D, 16);
    UtMemory::free_exe(staticBlock);
    UtMemory::free_exe(ownBlock);
    // Checks the last byte of each block after the free: a fixed holder neither overwrites nor
    // returns the memory.
    EXPECT_EQ(static_cast<unsigned char*>(staticBlock)[15], 0x3C);
    EXPECT_EQ(static_cast<unsigned char*>(ownBlock)[15], 0x4D);
    // A fixed holder moves on to new space even after a free, so the address has to differ from
    // ownBlock.
    EXPECT_NE(UtMemory::malloc_exe(&ownParam, 16), ownBlock);
    EXPECT_EQ(allocator.liveCount(), livePages - 1);

    UtMemory::free_exe(nullptr);
    EXPECT_EQ(allocator.liveCount(), livePages - 1);
}

TEST_F(MemoryFrontTest, PageMemoryComesFromTheAllocatorWhenOneIsSetElseFromTheCHeap) {
    int requestsBefore = static_cast<int>(allocator.requests.size());
    // The type travels with both the request and the release. The caller has to pass the same type
    // again on freeing, which the typeMismatches count in TearDown watches.
    void* page = UtMemory::allocator_malloc(100, LDAllocator::GPU);
    ASSERT_EQ(static_cast<int>(allocator.requests.size()), requestsBefore + 1);
    EXPECT_EQ(allocator.requests.back().type, LDAllocator::GPU);
    EXPECT_EQ(allocator.requests.back().size, 100u);
    UtMemory::allocator_free(page, LDAllocator::GPU);
    EXPECT_EQ(allocator.releases.back().ptr, page);
    EXPECT_EQ(allocator.releases.back().type, LDAllocator::GPU);

    // Switches the front to the C heap while it is running. The block below must be both taken and
    // freed in this state, or it would go back to the wrong source.
    UtMemory::allocator = nullptr;
    void* heapPage = UtMemory::allocator_malloc(100, LDAllocator::MAIN);
    ASSERT_NE(heapPage, nullptr);
    std::memset(heapPage, 0, 100);
    UtMemory::allocator_free(heapPage, LDAllocator::MAIN);
    EXPECT_EQ(static_cast<int>(allocator.requests.size()), requestsBefore + 1);
    // Has to be restored before TearDown, because the holders' pages came from this allocator and
    // the stop would otherwise hand them to the C heap.
    UtMemory::allocator = &allocator;
}

// Smallest useful subclass: the array only gives it a size, so that single and array requests can
// be told apart.
struct Unmanaged : LDUnmanagedObject {
    int values[8];
};

TEST_F(MemoryFrontTest, UnmanagedObjectsComeStraightFromTheAllocator) {
    int requestsBefore = static_cast<int>(allocator.requests.size());

    // Three forms of new: plain, with source location, and array. Each must cause exactly one
    // request and take no holder block.
    Unmanaged* single = new Unmanaged();
    Unmanaged* located = new (__FILE__, __LINE__) Unmanaged();
    Unmanaged* several = new Unmanaged[3];

    ASSERT_EQ(static_cast<int>(allocator.requests.size()), requestsBefore + 3);
    EXPECT_EQ(allocator.requests[requestsBefore].ptr, static_cast<void*>(single));
    EXPECT_EQ(allocator.requests[requestsBefore].size, sizeof(Unmanaged));
    EXPECT_EQ(allocator.requests[requestsBefore].type, LDAllocator::MAIN);
    EXPECT_TRUE(allocator.isLive(located));
    // At least, not exactly: the compiler may add a hidden element count in front of an array.
    EXPECT_GE(allocator.requests.back().size, 3 * sizeof(Unmanaged));

    delete single;
    delete located;
    delete[] several;
    // Compared with 3 directly, without a starting count, since neither the start nor the lines
    // above release anything.
    EXPECT_EQ(static_cast<int>(allocator.releases.size()), 3);
    EXPECT_EQ(allocator.releases[0].ptr, allocator.requests[requestsBefore].ptr);
    EXPECT_EQ(allocator.releases[0].type, LDAllocator::MAIN);

    // Stack storage aligned for the object. Placement new must use it as it is, and the request
    // count at the end shows that the allocator was not asked.
    alignas(Unmanaged) unsigned char place[sizeof(Unmanaged)];
    Unmanaged* placed = new (static_cast<void*>(place)) Unmanaged();
    EXPECT_EQ(static_cast<void*>(placed), static_cast<void*>(place));
    // Only the destructor is called. A delete would pass stack memory to the allocator.
    placed->~Unmanaged();
    EXPECT_EQ(static_cast<int>(allocator.requests.size()), requestsBefore + 3);
}

TEST_F(MemoryFrontTest, RefusedUnmanagedObjectIsNullAndNotConstructed) {
    // Refuses the next request while leaving the pages of the running front alone.
    allocator.failAfter = static_cast<int>(allocator.requests.size());
    // The language skips construction on a null result only when operator new is declared
    // non-throwing. If it were not, the object would be built at address null.
    Unmanaged* refused = new Unmanaged();
    EXPECT_EQ(refused, nullptr);
    allocator.failAfter = -1;
}

// Runs without starting the front, so the call must not depend on any holder.
TEST(UtMemoryDebug, PlacementNewDebugDoesNothing) {
    int value = 7;
    UtMemory::placementNew_debug(&value, __FILE__, __LINE__);
    EXPECT_EQ(value, 7);
}

}  // namespace
