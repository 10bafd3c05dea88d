/*
 * Tests the binned block allocator MemoryHolderTmp through the addresses it hands out, the fields
 * of its bins and pages, and the page requests that reach a CountingAllocator. malloc_exe picks
 * the first bin whose chunk holds the block plus one word, then takes a free chunk from a page
 * with room, or requests a new page; freeing clears the chunk's flag and may return the page. The
 * tests swap the static UtMemory::allocator, so holders live in inner scopes wherever a local
 * allocator's final counts are read. Death tests at the end are built only for sanitizer builds.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kinemo/memory/APageHeader.h"
#include "kinemo/memory/MHBin.h"
#include "kinemo/memory/MHPageHeaderTmp.h"
#include "kinemo/memory/MemoryHolderTmp.h"
#include "kinemo/memory/UtMemory.h"
#include "memory/CountingAllocator.h"

using kinemo::APageHeader;
using kinemo::LDAllocator;
using kinemo::MemoryHolderTmp;
using kinemo::MHBin;
using kinemo::MHPageHeaderTmp;
using kinemo::UtMemory;
using kinemo::test::CountingAllocator;

namespace {

// One word of this size precedes each block in its chunk, so a 32-byte chunk serves at most 32 - W
// bytes: 28 with 4-byte pointers, 24 with 8-byte ones. Writing a limit as 32 - W keeps it on the
// bin border for both.
const unsigned int W = sizeof(void*);

// Routes page requests of holders made in a test to a counting allocator whose
// pages start at multiples of 64.
class TmpHolderTest : public testing::Test {
protected:
    // The pointer is static, so it has to be set before a holder in the test body asks for its
    // first page.
    void SetUp() override { UtMemory::allocator = &allocator; }
    // Runs after the test body, when its local holders are already destroyed.
    void TearDown() override { UtMemory::allocator = nullptr; }

    // Finds the page from the block's address alone. The cast is unchecked, so the block must come
    // from a MemoryHolderTmp.
    static MHPageHeaderTmp* pageOf(const void* block) {
        return static_cast<MHPageHeaderTmp*>(APageHeader::getHeaderOfBlock(block));
    }

    // Allocates count blocks of size bytes.
    static std::vector<void*> allocateBlocks(MemoryHolderTmp& holder, int count, unsigned int size) {
        // A refused allocation ends up in the result as null; nothing is asserted here.
        std::vector<void*> blocks;
        for (int i = 0; i < count; ++i) blocks.push_back(holder.malloc_exe(size, W));
        return blocks;
    }

    CountingAllocator allocator;
};

// Follows nextPage up to null, so an empty list gives 0.
int listLength(MHPageHeaderTmp* page) {
    int count = 0;
    for (; page; page = page->nextPage) ++count;
    return count;
}

// Expected fields of one bin. A full mask has one bit per chunk, counted from the top bit of
// fullMask0 downwards: 16 chunks give 0xFFFF0000.
struct BinShape {
    unsigned int chunkSize;
    unsigned int pageSize;
    unsigned int chunkCount;
    unsigned int fullMask0;
    unsigned int fullMask1;
    unsigned int fullMask2;
};

// A page takes chunkCount * chunkSize + 96 bytes: 64 * 32 + 96 = 2144 and 16 * 256 + 96 = 4192.
// The last bin has zero sizes because each of its pages is sized for the single block it holds.
TEST_F(TmpHolderTest, ConstructorSetsUpTheSixBins) {
    const BinShape shapes[] = {
        {32, 2144, 64, 0xFFFFFFFFu, 0xFFFFFFFFu, 0}, {64, 2144, 32, 0xFFFFFFFFu, 0, 0},
        {128, 2144, 16, 0xFFFF0000u, 0, 0},          {256, 4192, 16, 0xFFFF0000u, 0, 0},
        {512, 4192, 8, 0xFF000000u, 0, 0},           {0, 0, 1, 0x80000000u, 0, 0},
    };
    MemoryHolderTmp holder(LDAllocator::MAIN, "bins");
    for (int binIndex = 0; binIndex < MemoryHolderTmp::BIN_COUNT; ++binIndex) {
        SCOPED_TRACE(binIndex);
        MHBin* bin = holder.getBin(binIndex);
        ASSERT_NE(bin, nullptr);
        EXPECT_EQ(bin->binNo, binIndex);
        EXPECT_EQ(bin->chunkSize, shapes[binIndex].chunkSize);
        EXPECT_EQ(bin->pageSize, shapes[binIndex].pageSize);
        EXPECT_EQ(bin->chunkCount, shapes[binIndex].chunkCount);
        EXPECT_EQ(bin->fullMask0, shapes[binIndex].fullMask0);
        EXPECT_EQ(bin->fullMask1, shapes[binIndex].fullMask1);
        EXPECT_EQ(bin->fullMask2, shapes[binIndex].fullMask2);
        EXPECT_EQ(bin->pages, nullptr);
        EXPECT_EQ(bin->fullPages, nullptr);
    }
    // The indexes just outside 0 to 5 answer null.
    EXPECT_EQ(holder.getBin(-1), nullptr);
    EXPECT_EQ(holder.getBin(6), nullptr);
    // Building the bins requests no memory; pages come with the first allocations.
    EXPECT_EQ(allocator.requests.size(), 0u);
}

// With 1-byte chunks the chunk count is pageSize - 96, so the cases can cross the word borders one
// chunk at a time. A page of 129 bytes has 33 chunks: 32 fill mask0 and the last sets the top bit
// of mask1.
TEST(MHBin, FullMasksCoverTheTopChunkCountBitsAcrossTheThreeWords) {
    struct MaskCase {
        unsigned int pageSize;  // with 1-byte chunks: pageSize - 96 chunks
        unsigned int mask0, mask1, mask2;
    };
    const MaskCase cases[] = {
        {96 + 1, 0x80000000u, 0, 0},
        {96 + 31, 0xFFFFFFFEu, 0, 0},
        {96 + 32, 0xFFFFFFFFu, 0, 0},
        {96 + 33, 0xFFFFFFFFu, 0x80000000u, 0},
        {96 + 64, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
        {96 + 65, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x80000000u},
        {96 + 96, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.pageSize);
        MHBin bin;
        bin.init(3, 1, c.pageSize);
        EXPECT_EQ(bin.chunkCount, c.pageSize - 96);
        EXPECT_EQ(bin.fullMask0, c.mask0);
        EXPECT_EQ(bin.fullMask1, c.mask1);
        EXPECT_EQ(bin.fullMask2, c.mask2);
    }
}

struct SizeCase {
    unsigned int size;
    int binIndex;
};

// The sizes come in pairs around each chunk limit. With 8-byte pointers, 24 + 8 = 32 still fits
// bin 0, while 25 + 8 = 33 goes to bin 1. Size 0 is valid and yields a real block.
TEST_F(TmpHolderTest, BlockGoesToTheFirstBinWhoseChunkHoldsItAndItsWord) {
    const SizeCase cases[] = {
        {0, 0},           {32 - W, 0},      {32 - W + 1, 1}, {64 - W, 1},      {64 - W + 1, 2},
        {128 - W, 2},     {128 - W + 1, 3}, {256 - W, 3},    {256 - W + 1, 4}, {512 - W, 4},
        {512 - W + 1, 5}, {100000, 5},      {UINT_MAX, 5},
    };
    MemoryHolderTmp holder(LDAllocator::MAIN, "choice");
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.size);
        // UINT_MAX + W would wrap to W - 1 and look small enough for bin 0, so this case fails if
        // the choice is made on a wrapped sum.
        EXPECT_EQ(holder.getBinForSize(c.size), holder.getBin(c.binIndex));
        // Larger sizes test only the choice of bin, without requesting memory.
        if (c.size > 100000) continue;
        void* block = holder.malloc_exe(c.size, W);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(pageOf(block)->binNo, c.binIndex);
        std::memset(block, 0x11, c.size);
    }
}

// A large page costs the block, its word and 96 bytes. With 8-byte pointers that is 505 + 8 + 96 =
// 609; W cancels out, so 609 holds for 4-byte pointers too.
TEST_F(TmpHolderTest, LargeBlockGetsAPageOfItsOwnSizedForItsChunk) {
    MemoryHolderTmp holder(LDAllocator::MAIN, "large");
    const unsigned int smallestLarge = 512 - W + 1;  // 509 with 4-byte pointers

    void* block = holder.malloc_exe(smallestLarge, W);
    void* bigger = holder.malloc_exe(10000, W);

    ASSERT_EQ(allocator.requests.size(), 2u);
    EXPECT_EQ(allocator.requests[0].size, 609u);
    EXPECT_EQ(allocator.requests[1].size, 10000u + W + 96);
    MHPageHeaderTmp* page = pageOf(block);
    EXPECT_EQ(page->chunkCount, 1);
    EXPECT_EQ(page->freeCount, 0);
    EXPECT_EQ(page->chunkSize, smallestLarge + W);
    EXPECT_EQ(page->pageSize, 609u);
    EXPECT_EQ(static_cast<char*>(block), reinterpret_cast<char*>(page) + 64);
    MHBin* largeBin = holder.getBin(MemoryHolderTmp::LARGE_BIN);
    // A page with one chunk is full from its first allocation, so it belongs in fullPages and
    // leaves pages empty.
    EXPECT_EQ(largeBin->pages, nullptr);
    EXPECT_EQ(largeBin->fullPages, pageOf(bigger));
    // The newer full page is put at the head and links to the older one.
    EXPECT_EQ(pageOf(bigger)->nextPage, page);
    std::memset(bigger, 0x22, 10000);
}

TEST_F(TmpHolderTest, BlocksInUseCountEveryHandedOutBlockUntilItComesBack) {
    MemoryHolderTmp holder(LDAllocator::MAIN, "count");
    EXPECT_EQ(holder.getBlocksInUse(), 0);

    std::vector<void*> small = allocateBlocks(holder, 70, 16);  // more than one page of bin 0
    void* medium = holder.malloc_exe(100, W);
    void* large = holder.malloc_exe(5000, W);
    // 70 small blocks, one medium and one large: the count spans the bins and counts blocks, not
    // pages.
    EXPECT_EQ(holder.getBlocksInUse(), 72);

    holder.free_exe(pageOf(small[3]), small[3]);
    holder.free_exe(pageOf(large), large);
    EXPECT_EQ(holder.getBlocksInUse(), 70);
    holder.free_exe(pageOf(medium), medium);
    // small[3] has already gone back, and a block may be freed only once.
    for (void* block : small)
        if (block != small[3]) holder.free_exe(pageOf(block), block);
    EXPECT_EQ(holder.getBlocksInUse(), 0);
}

// The offset moves the raw address off its multiple of 64. With offset 24 the next multiple of 32
// is 8 bytes further, so alignOffset is 8; with offset 0 no rounding is needed and it is 0.
TEST_F(TmpHolderTest, BlocksLie64BytesIntoThe32AlignedPageOneChunkApart) {
    for (unsigned int addressOffset : {0u, W, 24u}) {
        SCOPED_TRACE(addressOffset);
        CountingAllocator offsetAllocator(addressOffset);
        UtMemory::allocator = &offsetAllocator;
        {
            MemoryHolderTmp holder(LDAllocator::MAIN, "layout");
            void* first = holder.malloc_exe(8, W);
            void* second = holder.malloc_exe(20, W);
            void* inBin2 = holder.malloc_exe(100, W);

            // The blocks of 8 and 20 bytes share a page of bin 0, and the one of 100 bytes opens a
            // page in bin 2.
            ASSERT_EQ(offsetAllocator.requests.size(), 2u);
            std::uintptr_t raw = reinterpret_cast<std::uintptr_t>(offsetAllocator.requests[0].ptr);
            // Rounds up to a multiple of 32 and leaves an aligned address unchanged.
            std::uintptr_t pageStart = (raw + 31) & ~std::uintptr_t(31);
            MHPageHeaderTmp* page = pageOf(first);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(page), pageStart);
            EXPECT_EQ(page->alignOffset, pageStart - raw);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first), pageStart + 64);
            EXPECT_EQ(static_cast<char*>(second), static_cast<char*>(first) + 32);
            EXPECT_EQ(pageOf(second), page);
            EXPECT_EQ(page->getAllocHeaderPtr(1), static_cast<char*>(second) - W);
            EXPECT_EQ(page->getIndexOfPtr(second), 1);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(inBin2) % 32, 0u);
            // Chunks 0 and 1 hold the two top bits, which leaves 64 - 2 = 62 free.
            EXPECT_EQ(page->flags0, 0xC0000000u);
            EXPECT_EQ(page->freeCount, 62);
            EXPECT_EQ(page->pageSize, 2144u);
        }
        // Read after the inner scope, because the holder returns its remaining pages when it is
        // destroyed. They must go back at the raw address, not the rounded one.
        EXPECT_EQ(offsetAllocator.liveCount(), 0);
        EXPECT_EQ(offsetAllocator.unknownFrees, 0);
    }
    // The loop's allocators are destroyed by now, so the static pointer must not keep the address
    // of the last one.
    UtMemory::allocator = &allocator;
}

TEST_F(TmpHolderTest, FullPageMovesBetweenListsAndItsFreedChunkIsReusedExactly) {
    MemoryHolderTmp holder(LDAllocator::MAIN, "full");
    MHBin* bin = holder.getBin(0);
    std::vector<void*> blocks = allocateBlocks(holder, 64, 16);
    MHPageHeaderTmp* firstPage = pageOf(blocks[0]);
    for (void* block : blocks) ASSERT_EQ(pageOf(block), firstPage);
    EXPECT_EQ(firstPage->flags0, 0xFFFFFFFFu);
    EXPECT_EQ(firstPage->flags1, 0xFFFFFFFFu);
    EXPECT_EQ(firstPage->freeCount, 0);
    EXPECT_EQ(bin->pages, nullptr);
    // The 64th block sets the last flag, and the page changes from pages to fullPages.
    EXPECT_EQ(bin->fullPages, firstPage);
    ASSERT_EQ(allocator.requests.size(), 1u);

    void* sixtyFifth = holder.malloc_exe(16, W);
    MHPageHeaderTmp* secondPage = pageOf(sixtyFifth);
    EXPECT_NE(secondPage, firstPage);
    EXPECT_EQ(allocator.requests.size(), 2u);
    EXPECT_EQ(bin->pages, secondPage);

    holder.free_exe(firstPage, blocks[40]);
    // One free chunk is enough to bring the page back, in front of the page that already had room.
    EXPECT_EQ(bin->pages, firstPage);
    EXPECT_EQ(firstPage->nextPage, secondPage);
    EXPECT_EQ(bin->fullPages, nullptr);
    EXPECT_FALSE(firstPage->getFlag(40));
    // Chunk 40 is bit 40 - 32 = 8 of flags1, counted from the top. Clearing 0x00800000 leaves
    // 0xFF7FFFFF.
    EXPECT_EQ(firstPage->flags1, 0xFFFFFFFFu & ~(0x80000000u >> 8));

    // The head page is used first and chunk 40 is its only free one, so the address is
    // predictable. The page is then full again and changes lists once more.
    void* reused = holder.malloc_exe(16, W);
    EXPECT_EQ(reused, blocks[40]);
    EXPECT_EQ(bin->fullPages, firstPage);
    EXPECT_EQ(bin->pages, secondPage);
    EXPECT_EQ(allocator.requests.size(), 2u);
}

TEST_F(TmpHolderTest, EmptyPageStaysWhileTheBinHasNoOtherFreeChunks) {
    MemoryHolderTmp holder(LDAllocator::MAIN, "keep");
    void* block = holder.malloc_exe(16, W);
    MHPageHeaderTmp* page = pageOf(block);

    // Freeing the only block empties the page, but the bin has no other free chunk, so the page is
    // kept and the next allocation needs no request.
    UtMemory::free_exe(block);
    EXPECT_EQ(allocator.releases.size(), 0u);
    EXPECT_EQ(holder.getBin(0)->pages, page);
    EXPECT_EQ(page->freeCount, 64);

    void* again = holder.malloc_exe(20, W);
    EXPECT_EQ(again, block);
    EXPECT_EQ(allocator.requests.size(), 1u);
}

// Bin 0 with a full first page and a second page with `usedOnSecond` blocks;
// every block of the first page is then freed.
struct HalfPageCase {
    int usedOnSecond;
    bool firstPageReturned;
};

// Half a page is 32 of 64 chunks. With 32 blocks on the second page, 64 - 32 = 32 chunks are free
// there and the empty page goes back; with 33 blocks only 31 are free and it stays.
TEST_F(TmpHolderTest, EmptyPageGoesBackWhenTheRestOfTheBinHasHalfAPageFree) {
    const HalfPageCase cases[] = {{1, true}, {32, true}, {33, false}, {63, false}};
    for (const HalfPageCase& c : cases) {
        SCOPED_TRACE(c.usedOnSecond);
        CountingAllocator caseAllocator(W);  // the raw address differs from the page start
        UtMemory::allocator = &caseAllocator;
        {
            MemoryHolderTmp holder(LDAllocator::GPU, "half");
            // Each block takes 24 bytes with its word, so bin 0 serves it, and 64 of them fill the
            // first page exactly. The next allocation therefore opens the second page.
            std::vector<void*> firstBlocks = allocateBlocks(holder, 64, 24 - W);
            allocateBlocks(holder, c.usedOnSecond, 8);
            ASSERT_EQ(caseAllocator.requests.size(), 2u);
            void* firstRaw = caseAllocator.requests[0].ptr;
            MHPageHeaderTmp* firstPage = pageOf(firstBlocks[0]);
            // If the two addresses were equal, a release at the page start instead of the raw
            // address would go unnoticed below.
            ASSERT_NE(static_cast<void*>(firstPage), firstRaw);

            // The first free brings the full page back to pages; only the 64th empties it, and
            // then the free chunks on the second page decide whether it is returned.
            for (void* block : firstBlocks) UtMemory::free_exe(block);

            if (c.firstPageReturned) {
                ASSERT_EQ(caseAllocator.releases.size(), 1u);
                EXPECT_EQ(caseAllocator.releases[0].ptr, firstRaw);
                EXPECT_EQ(caseAllocator.releases[0].type, LDAllocator::GPU);
                EXPECT_EQ(caseAllocator.typeMismatches, 0);
                EXPECT_EQ(listLength(holder.getBin(0)->pages), 1);
            } else {
                EXPECT_EQ(caseAllocator.releases.size(), 0u);
                EXPECT_EQ(listLength(holder.getBin(0)->pages), 2);
            }
            EXPECT_EQ(holder.getBin(0)->fullPages, nullptr);
        }
        EXPECT_EQ(caseAllocator.liveCount(), 0);
    }
    UtMemory::allocator = &allocator;
}

// A page of the large bin is sized for one block, so it is not kept for reuse the way an emptied
// page of a smaller bin can be.
TEST_F(TmpHolderTest, LargeBlockPageGoesBackAsSoonAsItsBlockIsFreed) {
    CountingAllocator offsetAllocator(W);
    UtMemory::allocator = &offsetAllocator;
    {
        MemoryHolderTmp holder(LDAllocator::MAIN, "large");
        void* block = holder.malloc_exe(3000, W);
        void* raw = offsetAllocator.requests[0].ptr;

        UtMemory::free_exe(block);

        ASSERT_EQ(offsetAllocator.releases.size(), 1u);
        EXPECT_EQ(offsetAllocator.releases[0].ptr, raw);
        EXPECT_EQ(offsetAllocator.liveCount(), 0);
        EXPECT_EQ(holder.getBin(MemoryHolderTmp::LARGE_BIN)->fullPages, nullptr);
        EXPECT_EQ(holder.getBin(MemoryHolderTmp::LARGE_BIN)->pages, nullptr);
    }
    UtMemory::allocator = &allocator;
}

// Pages leave their lists through back links kept in their rounding slack:
// before the page when the allocator's address leaves room there, else after
// the last chunk. Over a seeded run of allocations and frees in every bin, for
// allocator addresses that put the link in either place, every link must match
// a walk along its list, and no block may be touched by a link write.
TEST_F(TmpHolderTest, BackLinksMatchTheListsAndStayClearOfTheBlocks) {
    // The sizes lie around the bin limits for 4-byte pointers. With 8-byte pointers they still
    // reach all six bins, as 508 + 8 = 516 is already a large block.
    const unsigned int sizes[] = {1, 20, 28, 29, 60, 61, 124, 125, 252, 253, 508, 509, 3000};
    // The room before the page is the distance to the next multiple of 32: none for offset 0, 28
    // bytes for 4, 16 for 16, and 4 for 28, which is too little for an 8-byte link.
    for (unsigned int offset : {0u, 4u, W, 16u, 28u}) {
        SCOPED_TRACE(testing::Message() << "allocator offset " << offset);
        CountingAllocator offsetAllocator(offset);
        UtMemory::allocator = &offsetAllocator;
        {
            MemoryHolderTmp holder(LDAllocator::MAIN, "links");
            struct Live {
                unsigned char* block;
                unsigned int size;
                unsigned char fill;
            };
            std::vector<Live> live;
            // A fixed seed for each offset repeats the same run, so a failing step can be
            // reproduced.
            std::mt19937 random(1234 + offset);
            for (int step = 0; step < 6000; ++step) {
                // 55 allocations to 45 frees let the live set grow by about one block in ten
                // steps, to roughly 600 at the end, so lists hold several pages when one is
                // unlinked. An empty set forces an allocation, as there is nothing to free.
                if (live.empty() || random() % 100 < 55) {
                    unsigned int size = sizes[random() % (sizeof(sizes) / sizeof(sizes[0]))];
                    auto* block = static_cast<unsigned char*>(holder.malloc_exe(size, W));
                    ASSERT_NE(block, nullptr);
                    // The low 8 bits of the step number differ between neighbouring steps, so a
                    // stray write into another block is likely to change its contents visibly.
                    unsigned char fill = static_cast<unsigned char>(step);
                    std::memset(block, fill, size);
                    live.push_back({block, size, fill});
                } else {
                    std::size_t pick = random() % live.size();
                    Live gone = live[pick];
                    // The last entry fills the gap, which also works when the picked entry is the
                    // last one. The order of live blocks does not matter.
                    live[pick] = live.back();
                    live.pop_back();
                    // Has to come before the free, after which the contents may no longer be read.
                    for (unsigned int i = 0; i < gone.size; ++i) ASSERT_EQ(gone.block[i], gone.fill);
                    UtMemory::free_exe(gone.block);
                }
                // Checking after each step makes a failure name the step that broke a link.
                ASSERT_TRUE(holder.checkBackLinks_TestImpl()) << "after step " << step;
            }
            for (const Live& block : live) UtMemory::free_exe(block.block);
            EXPECT_TRUE(holder.checkBackLinks_TestImpl());
            EXPECT_EQ(holder.getBlocksInUse(), 0);
        }
        EXPECT_EQ(offsetAllocator.liveCount(), 0);
        EXPECT_EQ(offsetAllocator.unknownFrees, 0);
        UtMemory::allocator = &allocator;
    }
}

TEST_F(TmpHolderTest, ClearGivesEveryPageOfEveryBinBackAtTheAllocatorsAddress) {
    CountingAllocator offsetAllocator(W);
    UtMemory::allocator = &offsetAllocator;
    {
        MemoryHolderTmp holder(LDAllocator::GPU, "clear");
        allocateBlocks(holder, 65, 8);  // a full page and a page with room in bin 0
        void* emptied = holder.malloc_exe(40, W);
        for (unsigned int size : {100u, 200u, 400u, 600u, 5000u}) holder.malloc_exe(size, W);
        UtMemory::free_exe(emptied);  // its page stays, empty: no other page of bin 1 has room
        // Bin 0 has two pages, bins 1 to 4 one each and the large bin two: 2 + 4 + 2 = 8.
        ASSERT_EQ(offsetAllocator.requests.size(), 8u);
        ASSERT_EQ(offsetAllocator.releases.size(), 0u);

        holder.clear();

        EXPECT_EQ(offsetAllocator.liveCount(), 0);
        EXPECT_EQ(offsetAllocator.unknownFrees, 0);
        EXPECT_EQ(offsetAllocator.typeMismatches, 0);
        EXPECT_EQ(offsetAllocator.releases.size(), 8u);
        for (const CountingAllocator::Release& release : offsetAllocator.releases) {
            EXPECT_EQ(release.type, LDAllocator::GPU);
        }
        for (int binIndex = 0; binIndex < MemoryHolderTmp::BIN_COUNT; ++binIndex) {
            EXPECT_EQ(holder.getBin(binIndex)->pages, nullptr);
            EXPECT_EQ(holder.getBin(binIndex)->fullPages, nullptr);
        }

        // The holder stays usable after clear(): with no page left in bin 0, this block causes the
        // ninth request.
        void* afterClear = holder.malloc_exe(8, W);
        EXPECT_NE(afterClear, nullptr);
        EXPECT_EQ(offsetAllocator.requests.size(), 9u);
    }
    EXPECT_EQ(offsetAllocator.liveCount(), 0);
    UtMemory::allocator = &allocator;
}

TEST_F(TmpHolderTest, DumpListsEveryBinWithUsedCountsAndFlags) {
    MemoryHolderTmp holder(LDAllocator::MAIN, "dump");
    allocateBlocks(holder, 33, 8);  // bin 0: flags0 full, top bit of flags1
    holder.malloc_exe(40, W);       // bin 1: one block
    holder.malloc_exe(1000, W);     // bin 5: a page of its own

    char expected[512];
    // A page of 64 chunks prints two flag words and one of 32 or fewer prints a single word. The
    // large page prints its chunk size, 1000 + W, in place of flags.
    std::snprintf(expected, sizeof expected,
                  "----- pages -----\n"
                  "bin[ 32] : [33/64 FFFFFFFF 80000000] \n"
                  "bin[ 64] : [ 1/32 80000000] \n"
                  "bin[128] : \n"
                  "bin[256] : \n"
                  "bin[512] : \n"
                  "bin[  0] :  << FULL >> [ 1/ 1 %8d] \n"
                  "\n----------------\n",
                  static_cast<int>(1000 + W));

    testing::internal::CaptureStdout();
    holder.dumpPages();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST_F(TmpHolderTest, DumpShowsFullPagesAfterThePagesWithRoom) {
    MemoryHolderTmp holder(LDAllocator::MAIN, "dump");
    allocateBlocks(holder, 16, 100);  // bin 2: one full page
    holder.malloc_exe(100, W);        // and one with a block

    testing::internal::CaptureStdout();
    holder.dumpPages();
    std::string output = testing::internal::GetCapturedStdout();
    // 16 blocks use up the page's 16 chunks, the top half of flags0. The 17th opened the page that
    // is listed first.
    EXPECT_NE(output.find("bin[128] : [ 1/16 80000000]  << FULL >> [16/16 FFFF0000] \n"), std::string::npos)
        << output;
}

TEST_F(TmpHolderTest, RefusedPageAnswersNullAndWritesNothing) {
    // Makes the allocator refuse from the first request on.
    allocator.failAfter = 0;
    MemoryHolderTmp holder(LDAllocator::MAIN, "refused");

    EXPECT_EQ(holder.malloc_exe(16, W), nullptr);
    EXPECT_EQ(holder.malloc_exe(4000, W), nullptr);

    // Refused requests are recorded too, which shows that both allocations got as far as the
    // allocator.
    EXPECT_EQ(allocator.requests.size(), 2u);
    for (int binIndex = 0; binIndex < MemoryHolderTmp::BIN_COUNT; ++binIndex) {
        EXPECT_EQ(holder.getBin(binIndex)->pages, nullptr);
        EXPECT_EQ(holder.getBin(binIndex)->fullPages, nullptr);
    }
    // Lifts the refusal; the earlier failures must not keep the holder from getting a page now.
    allocator.failAfter = -1;
    EXPECT_NE(holder.malloc_exe(16, W), nullptr);
}

TEST_F(TmpHolderTest, SizeWhosePageWouldOverflowAnswersNullWithoutARequest) {
    MemoryHolderTmp holder(LDAllocator::MAIN, "huge");
    // The page size is size + W + 96. UINT_MAX - W - 95 is the smallest size for which that sum
    // wraps, to exactly 0, while UINT_MAX wraps as soon as W is added.
    for (unsigned int size : {UINT_MAX, UINT_MAX - W, UINT_MAX - W - 95}) {
        EXPECT_EQ(holder.malloc_exe(size, W), nullptr) << size;
    }
    EXPECT_EQ(allocator.requests.size(), 0u);
}

TEST_F(TmpHolderTest, HoldersAreNumberedInTheOrderTheyAreMade) {
    MemoryHolderTmp first(LDAllocator::MAIN, "one");
    MemoryHolderTmp second(LDAllocator::GPU, "two");
    // Only the difference is compared, because holders made earlier in the same process may have
    // advanced the numbering.
    EXPECT_EQ(second.getHolderNo(), first.getHolderNo() + 1);
    EXPECT_STREQ(second.getHolderName(), "two");
    EXPECT_EQ(second.getAllocType(), LDAllocator::GPU);
}

// The count is (pageSize - 96) / chunkSize, rounded down. One byte less than 2144 gives 2047 / 32,
// so 63 chunks instead of 64.
TEST(MHPageHeaderTmp, ChunkCountLeavesRoomForTheHeaderAndTheRoundingSlack) {
    EXPECT_EQ(MHPageHeaderTmp::calcChunkCount(2144, 32), 64u);
    EXPECT_EQ(MHPageHeaderTmp::calcChunkCount(2143, 32), 63u);
    EXPECT_EQ(MHPageHeaderTmp::calcChunkCount(4192, 512), 8u);
    EXPECT_EQ(MHPageHeaderTmp::calcChunkCount(609, 513), 1u);
}

}  // namespace

#if defined(KINEMO_SANITIZE) || defined(__SANITIZE_ADDRESS__)

namespace {

// Gives the death tests a suite name of their own on the same fixture. They need a sanitizer
// build, where a bad write ends the process with a report.
class TmpHolderSanitizerTest : public TmpHolderTest {};

TEST_F(TmpHolderSanitizerTest, WritePastTheRequestedSizeIntoTheChunkTailIsCaught) {
    MemoryHolderTmp holder(LDAllocator::MAIN, "poison");
    // volatile keeps the compiler from dropping writes whose values are never read.
    volatile char* block = static_cast<char*>(holder.malloc_exe(20, W));
    block[19] = 1;
    // Byte 20 still lies within the 32-byte chunk, so the heap's own bounds would not reveal the
    // write; the unused tail has to be poisoned. EXPECT_DEATH runs the write in a child process,
    // so the test itself goes on.
    EXPECT_DEATH(block[20] = 1, "use-after-poison|heap-buffer-overflow");
}

TEST_F(TmpHolderSanitizerTest, WriteIntoTheWordBeforeABlockIsCaught) {
    MemoryHolderTmp holder(LDAllocator::MAIN, "poison");
    volatile char* block = static_cast<char*>(holder.malloc_exe(16, W));
    EXPECT_DEATH(block[-1] = 1, "use-after-poison|heap-buffer-overflow");
}

TEST_F(TmpHolderSanitizerTest, UseOfAFreedChunkIsCaught) {
    MemoryHolderTmp holder(LDAllocator::MAIN, "poison");
    volatile char* block = static_cast<char*>(holder.malloc_exe(16, W));
    holder.malloc_exe(16, W);  // keeps the page in use
    UtMemory::free_exe(const_cast<char*>(block));
    // The page is still allocated, so the access is caught only if freeing poisons the chunk
    // itself.
    EXPECT_DEATH(block[0] = 1, "use-after-poison|heap-use-after-free");
}

TEST_F(TmpHolderSanitizerTest, ReusedChunkIsUsableAgainUpToItsNewSize) {
    MemoryHolderTmp holder(LDAllocator::MAIN, "poison");
    char* block = static_cast<char*>(holder.malloc_exe(8, W));
    UtMemory::free_exe(block);
    // The first use opened only 8 bytes. Reuse has to open all 32 - W, yet keep the byte after
    // them closed, because the next chunk starts there.
    char* again = static_cast<char*>(holder.malloc_exe(32 - W, W));
    ASSERT_EQ(again, block);
    std::memset(again, 0x33, 32 - W);
    EXPECT_DEATH(static_cast<volatile char*>(again)[32 - W] = 1, "use-after-poison|heap-buffer-overflow");
}

}  // namespace

#endif
