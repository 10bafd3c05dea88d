#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kinemo/memory/APageHeader.h"
#include "kinemo/memory/MHPageHeaderFixed.h"
#include "kinemo/memory/MemoryHolderFixed.h"
#include "kinemo/memory/UtMemory.h"
#include "memory/CountingAllocator.h"

using kinemo::APageHeader;
using kinemo::LDAllocator;
using kinemo::MemoryHolderFixed;
using kinemo::MHPageHeaderFixed;
using kinemo::UtMemory;
using kinemo::test::CountingAllocator;

namespace {

const unsigned int W = sizeof(void*);

// Routes page requests of holders made in a test to a counting allocator whose
// pages start at multiples of 64.
class FixedHolderTest : public testing::Test {
protected:
    void SetUp() override { UtMemory::allocator = &allocator; }
    void TearDown() override { UtMemory::allocator = nullptr; }

    // Bytes from the start of the page that holds block to the block.
    static std::uintptr_t offsetInPage(const void* block) {
        return reinterpret_cast<std::uintptr_t>(block) -
               reinterpret_cast<std::uintptr_t>(APageHeader::getHeaderOfBlock(block));
    }

    static MHPageHeaderFixed* pageOf(const void* block) {
        return static_cast<MHPageHeaderFixed*>(APageHeader::getHeaderOfBlock(block));
    }

    CountingAllocator allocator;
};

int listLength(MHPageHeaderFixed* page) {
    int count = 0;
    for (; page; page = page->nextPage) ++count;
    return count;
}

TEST_F(FixedHolderTest, FirstBlocksLieAfterTheReservedHeaderOneAfterTheOther) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "test", 2048);

    void* first = holder.malloc_exe(16, 4);
    void* second = holder.malloc_exe(16, 4);

    ASSERT_EQ(allocator.requests.size(), 1u);
    EXPECT_EQ(allocator.requests[0].size, 2048u);
    char* page = static_cast<char*>(allocator.requests[0].ptr);
    EXPECT_EQ(static_cast<char*>(first), page + 64);
    EXPECT_EQ(APageHeader::getHeaderOfBlock(first), reinterpret_cast<APageHeader*>(page));
    // The next block follows the first's 16 bytes and its own back-pointer word.
    EXPECT_EQ(static_cast<char*>(second), page + 64 + 16 + W);
    EXPECT_EQ(APageHeader::getHeaderOfBlock(second), reinterpret_cast<APageHeader*>(page));

    MHPageHeaderFixed* header = pageOf(first);
    EXPECT_EQ(header->pageSize, 2048u);
    EXPECT_EQ(header->endPtr, page + 2048);
    EXPECT_EQ(header->startPtr, page + 64 + 16 + W + 16);
    EXPECT_EQ(header->restSize, 2048u - (64 + 16 + W + 16));
}

TEST_F(FixedHolderTest, BlockLargerThanAPageGetsAJustLargeEnoughPageOfItsOwn) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "test", 2048);
    void* small = holder.malloc_exe(16, 4);

    void* large = holder.malloc_exe(5000, 4);

    ASSERT_EQ(allocator.requests.size(), 2u);
    // size + alignment (raised to the word) + header reserve + word: 5072 with
    // 4-byte pointers, 5080 with 8-byte ones.
    EXPECT_EQ(allocator.requests[1].size, 5000u + W + 64 + W);
    EXPECT_EQ(static_cast<char*>(large), static_cast<char*>(allocator.requests[1].ptr) + 64);
    EXPECT_NE(pageOf(large), pageOf(small));
    std::memset(large, 0xAB, 5000);
}

TEST_F(FixedHolderTest, AlignmentBelowTheWordSizeIsRaisedToIt) {
    const unsigned int sizes[] = {1, 3, 5, 16, 7};
    MemoryHolderFixed wordAligned(LDAllocator::MAIN, "word", 1024);
    std::uintptr_t expectedOffsets[5];
    for (int i = 0; i < 5; ++i) expectedOffsets[i] = offsetInPage(wordAligned.malloc_exe(sizes[i], W));

    for (int align : {0, 1, 2, 3, -8}) {
        SCOPED_TRACE(align);
        MemoryHolderFixed holder(LDAllocator::MAIN, "small align", 1024);
        for (int i = 0; i < 5; ++i) {
            void* block = holder.malloc_exe(sizes[i], align);
            EXPECT_EQ(offsetInPage(block), expectedOffsets[i]);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % W, 0u);
        }
    }
}

TEST_F(FixedHolderTest, LargeAlignmentHoldsForEveryBlockWhereverThePageStarts) {
    CountingAllocator offsetAllocator(W);  // pages start off every multiple of 16
    UtMemory::allocator = &offsetAllocator;
    {
        MemoryHolderFixed holder(LDAllocator::MAIN, "aligned", 1024);
        for (unsigned int size : {1u, 7u, 16u, 33u, 100u, 5u}) {
            void* block = holder.malloc_exe(size, 16);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << size;
        }
        MemoryHolderFixed fresh(LDAllocator::MAIN, "aligned", 1024);
        void* first = fresh.malloc_exe(8, 16);
        char* page = static_cast<char*>(offsetAllocator.requests.back().ptr);
        // The page starts a word past a multiple of 64, so page + 64 is a word past a
        // multiple of 16 and the first block moves up to the next one: 16 - W
        // further, at page + 80 - W.
        EXPECT_EQ(static_cast<char*>(first), page + 80 - W);
    }
    UtMemory::allocator = &allocator;
}

// A first block of `size` bytes in a 2048-byte page leaves 2048 - 64 - size bytes.
struct FullPageCase {
    unsigned int size;
    bool movesToFullPages;
};

TEST_F(FixedHolderTest, PageMovesToFullPagesOnceItsRestFallsBelow32Bytes) {
    const FullPageCase cases[] = {{1952, false}, {1953, true}, {1960, true}};
    for (const FullPageCase& c : cases) {
        SCOPED_TRACE(c.size);
        MemoryHolderFixed holder(LDAllocator::MAIN, "fill", 2048);
        void* block = holder.malloc_exe(c.size, W);
        MHPageHeaderFixed* page = pageOf(block);
        EXPECT_EQ(page->restSize, 2048u - 64 - c.size);
        EXPECT_EQ(holder.getPages(), c.movesToFullPages ? nullptr : page);
        EXPECT_EQ(holder.getFullPages(), c.movesToFullPages ? page : nullptr);
    }
}

TEST_F(FixedHolderTest, FullPageIsNeverUsedAgainEvenForABlockThatWouldFit) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "fill", 2048);
    void* filler = holder.malloc_exe(1960, W);  // leaves 24 bytes: room for a word and 8 bytes
    MHPageHeaderFixed* fullPage = pageOf(filler);
    ASSERT_EQ(holder.getFullPages(), fullPage);
    ASSERT_GE(fullPage->restSize, W + 8);

    void* small = holder.malloc_exe(8, W);

    EXPECT_NE(pageOf(small), fullPage);
    EXPECT_EQ(allocator.requests.size(), 2u);
    EXPECT_EQ(holder.getPages(), pageOf(small));
    EXPECT_EQ(holder.getFullPages(), fullPage);
    EXPECT_EQ(fullPage->nextPage, nullptr);
}

TEST_F(FixedHolderTest, BlockGoesToTheFullestPageOfTheLeadingRunThatFits) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "order", 1024);
    MHPageHeaderFixed* nearlyFull = pageOf(holder.malloc_exe(896, W));  // rest 64
    MHPageHeaderFixed* roomy = pageOf(holder.malloc_exe(100, W));       // rest 860, new head
    ASSERT_EQ(holder.getPages(), roomy);
    ASSERT_EQ(roomy->nextPage, nearlyFull);

    void* block = holder.malloc_exe(40, W);

    EXPECT_EQ(pageOf(block), nearlyFull);
    EXPECT_EQ(allocator.requests.size(), 2u);
    // 64 - word - 40 is below 32: the page leaves the search list.
    EXPECT_EQ(holder.getFullPages(), nearlyFull);
    EXPECT_EQ(holder.getPages(), roomy);
    EXPECT_EQ(roomy->nextPage, nullptr);
}

TEST_F(FixedHolderTest, PageWhoseRestDropsBelowTheNextMovesDownTheList) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "order", 1024);
    MHPageHeaderFixed* first = pageOf(holder.malloc_exe(896, W));   // rest 64
    MHPageHeaderFixed* second = pageOf(holder.malloc_exe(496, W));  // rest 464, new head
    ASSERT_EQ(holder.getPages(), second);

    holder.malloc_exe(400, W);  // only the head fits; its rest becomes 64 - word

    EXPECT_EQ(second->restSize, 64u - W);
    EXPECT_EQ(holder.getPages(), first);
    EXPECT_EQ(first->nextPage, second);
    EXPECT_EQ(second->nextPage, nullptr);
}

TEST_F(FixedHolderTest, NewPageSinksBelowThePagesWithMoreRest) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "order", 1024);
    MHPageHeaderFixed* roomy = pageOf(holder.malloc_exe(96, W));    // rest 864
    MHPageHeaderFixed* tight = pageOf(holder.malloc_exe(896, W));   // no room in the head: new page, rest 64
    MHPageHeaderFixed* middle = pageOf(holder.malloc_exe(864, W));  // again a new page, rest 96

    ASSERT_EQ(allocator.requests.size(), 3u);
    EXPECT_EQ(holder.getPages(), roomy);
    EXPECT_EQ(roomy->nextPage, middle);
    EXPECT_EQ(middle->nextPage, tight);
    EXPECT_EQ(tight->nextPage, nullptr);
}

TEST_F(FixedHolderTest, FreeingABlockChangesNothing) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "free", 2048);
    char* block = static_cast<char*>(holder.malloc_exe(32, W));
    std::memset(block, 0x5A, 32);
    MHPageHeaderFixed* page = pageOf(block);
    char* startBefore = page->startPtr;

    holder.free_exe(page, block);
    UtMemory::free_exe(block);
    char* next = static_cast<char*>(holder.malloc_exe(32, W));

    EXPECT_EQ(next, block + 32 + W);
    EXPECT_EQ(page->startPtr, next + 32);
    EXPECT_NE(startBefore, page->startPtr);
    for (int i = 0; i < 32; ++i) ASSERT_EQ(block[i], 0x5A);
    EXPECT_EQ(allocator.releases.size(), 0u);
}

TEST_F(FixedHolderTest, ClearGivesEveryPageOfBothListsBackWithTheHoldersType) {
    MemoryHolderFixed holder(LDAllocator::GPU, "gpu", 1024);
    holder.malloc_exe(100, W);
    holder.malloc_exe(1000, W);  // page of its own, full at once
    holder.malloc_exe(2000, W);  // another
    ASSERT_EQ(allocator.requests.size(), 3u);
    ASSERT_EQ(listLength(holder.getPages()), 1);
    ASSERT_EQ(listLength(holder.getFullPages()), 2);

    holder.clear();

    EXPECT_EQ(allocator.liveCount(), 0);
    EXPECT_EQ(allocator.releases.size(), 3u);
    EXPECT_EQ(allocator.unknownFrees, 0);
    EXPECT_EQ(allocator.typeMismatches, 0);
    for (const CountingAllocator::Request& request : allocator.requests)
        EXPECT_EQ(request.type, LDAllocator::GPU);
    for (const CountingAllocator::Release& release : allocator.releases)
        EXPECT_EQ(release.type, LDAllocator::GPU);
    EXPECT_EQ(holder.getPages(), nullptr);
    EXPECT_EQ(holder.getFullPages(), nullptr);
}

TEST_F(FixedHolderTest, AfterClearTheNextBlockStartsANewFirstPage) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "again", 2048);
    holder.malloc_exe(16, W);
    holder.clear();

    void* block = holder.malloc_exe(16, W);

    ASSERT_EQ(allocator.requests.size(), 2u);
    EXPECT_EQ(static_cast<char*>(block), static_cast<char*>(allocator.requests[1].ptr) + 64);
    EXPECT_EQ(holder.getPages(), pageOf(block));
    EXPECT_EQ(holder.getPages()->nextPage, nullptr);
}

TEST_F(FixedHolderTest, DestructorGivesThePagesBack) {
    {
        MemoryHolderFixed holder(LDAllocator::MAIN, "scoped", 1024);
        holder.malloc_exe(10, W);
        holder.malloc_exe(3000, W);
        ASSERT_EQ(allocator.liveCount(), 2);
    }
    EXPECT_EQ(allocator.liveCount(), 0);
    EXPECT_EQ(allocator.unknownFrees, 0);
}

TEST_F(FixedHolderTest, HealthCheckOfAnIntactHolderPrintsNothing) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "health", 1024);
    holder.malloc_exe(10, W);
    holder.malloc_exe(1000, W);

    testing::internal::CaptureStdout();
    holder.healthCheck();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(FixedHolderTest, HealthCheckReportsEveryPageWhoseEndAndSizeDisagree) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "health", 1024);
    MHPageHeaderFixed* roomy = pageOf(holder.malloc_exe(10, W));
    MHPageHeaderFixed* full = pageOf(holder.malloc_exe(1000, W));
    roomy->pageSize += 4;
    full->endPtr -= 8;

    testing::internal::CaptureStdout();
    holder.healthCheck();
    std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(output, "PageHeader is corrupted!\nPageHeader is corrupted!\n");
    roomy->pageSize -= 4;
    full->endPtr += 8;
}

TEST_F(FixedHolderTest, DumpListsEveryPageWithNumberAddressSizeAndRest) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "dump", 1024);
    MHPageHeaderFixed* second = pageOf(holder.malloc_exe(2000, W));
    MHPageHeaderFixed* first = pageOf(holder.malloc_exe(16, W));
    ASSERT_EQ(holder.getPages(), first);
    ASSERT_EQ(holder.getFullPages(), second);

    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "\t\tpage[%02d] 0x%08" PRIXPTR
                  " (size %6d ,rest %6d)\n"
                  "\t\tpage[%02d] 0x%08" PRIXPTR " (size %6d ,rest %6d)\n",
                  first->pageNo, reinterpret_cast<std::uintptr_t>(first) + 64 - W, 1024, 1024 - 64 - 16,
                  second->pageNo, reinterpret_cast<std::uintptr_t>(second) + 64 - W,
                  static_cast<int>(2000 + W + 64 + W), static_cast<int>(2 * W));

    testing::internal::CaptureStdout();
    holder.dumpPages(holder.getPages());
    holder.dumpPages(holder.getFullPages());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    EXPECT_EQ(second->pageNo + 1, first->pageNo);
}

TEST_F(FixedHolderTest, PagesAndHoldersAreNumberedInTheOrderTheyAreMade) {
    MemoryHolderFixed first(LDAllocator::MAIN, "one", 1024);
    MemoryHolderFixed second(LDAllocator::MAIN, "two", 1024);
    int pageNoBefore = MHPageHeaderFixed::pageAmount;
    MHPageHeaderFixed* pageA = pageOf(first.malloc_exe(1000, W));
    MHPageHeaderFixed* pageB = pageOf(second.malloc_exe(10, W));

    EXPECT_EQ(second.getHolderNo(), first.getHolderNo() + 1);
    EXPECT_EQ(pageA->pageNo, pageNoBefore);
    EXPECT_EQ(pageB->pageNo, pageNoBefore + 1);
    EXPECT_EQ(MHPageHeaderFixed::pageAmount, pageNoBefore + 2);
    EXPECT_STREQ(second.getHolderName(), "two");
    EXPECT_EQ(MemoryHolderFixed::defaultPageSize, 8192u);
}

TEST_F(FixedHolderTest, RefusedPageAnswersNullAndLeavesTheHolderUsable) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "refused", 1024);
    void* first = holder.malloc_exe(100, W);
    allocator.failAfter = 1;

    EXPECT_EQ(holder.malloc_exe(2000, W), nullptr);
    EXPECT_EQ(holder.getPages(), pageOf(first));
    EXPECT_EQ(holder.getPages()->nextPage, nullptr);
    EXPECT_EQ(holder.getFullPages(), nullptr);

    allocator.failAfter = -1;
    void* later = holder.malloc_exe(2000, W);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(holder.getFullPages(), pageOf(later));
}

TEST_F(FixedHolderTest, SizeWhosePageWouldOverflowAnswersNullWithoutARequest) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "huge", 1024);
    for (unsigned int size : {UINT_MAX, UINT_MAX - 64, UINT_MAX - 64 - 2 * W + 1}) {
        EXPECT_EQ(holder.malloc_exe(size, W), nullptr) << size;
    }
    EXPECT_EQ(allocator.requests.size(), 0u);
    EXPECT_EQ(holder.getPages(), nullptr);
}

TEST_F(FixedHolderTest, BlockThatDoesNotFitTheRestOfAPageNeverSpillsPastItsEnd) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "edge", 1024);
    MHPageHeaderFixed* page = pageOf(holder.malloc_exe(96, W));
    unsigned int rest = page->restSize;

    void* exact = holder.malloc_exe(rest - W, W);  // ends at the page's last byte
    ASSERT_EQ(pageOf(exact), page);
    EXPECT_EQ(static_cast<char*>(exact) + rest - W, page->endPtr);

    MemoryHolderFixed other(LDAllocator::MAIN, "edge", 1024);
    MHPageHeaderFixed* otherPage = pageOf(other.malloc_exe(96, W));
    void* spill = other.malloc_exe(otherPage->restSize - W + 1, W);  // one byte too many
    EXPECT_NE(pageOf(spill), otherPage);
}

// The page walk the holder must reproduce, kept over plain records: the pages
// with room in a list ordered by rest, largest first; a block goes to the last
// page of the leading run of pages that fit, or to a new page when the head
// does not fit; then the page sinks past every page with more rest, or leaves
// the list when its rest is below 32 bytes.
class PageWalkModel {
public:
    struct Page {
        std::uintptr_t start;  // first free byte
        std::uintptr_t end;
        std::uintptr_t base;
    };

    // The block for size bytes at align (at least W); newPage gives the
    // address of the page a new page request of that many bytes got.
    std::uintptr_t allocate(unsigned int size, unsigned int align, std::uintptr_t newPageBase,
                            unsigned int pageSize, bool* madeNewPage) {
        std::size_t chosen = 0;
        std::uintptr_t word = 0;
        *madeNewPage = list.empty() || !fits(list[0], size, align, &word);
        if (*madeNewPage) {
            unsigned int bytes = std::max(size + align + 64 + W, pageSize);
            std::uintptr_t first = (newPageBase + 64 + align - 1) & ~std::uintptr_t(align - 1);
            list.insert(list.begin(), Page{first - W, newPageBase + bytes, newPageBase});
        } else {
            std::uintptr_t nextWord = 0;
            while (chosen + 1 < list.size() && fits(list[chosen + 1], size, align, &nextWord)) {
                ++chosen;
                word = nextWord;
            }
        }
        if (*madeNewPage) word = list[0].start;
        Page page = list[chosen];
        page.start = word + W + size;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(chosen));
        if (page.end - page.start >= 32) {
            std::size_t place = chosen;
            while (place < list.size() && rest(list[place]) > rest(page)) ++place;
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(place), page);
        }
        return word + W;
    }

    static std::uintptr_t rest(const Page& page) { return page.end - page.start; }

    std::vector<Page> list;

private:
    static bool fits(const Page& page, unsigned int size, unsigned int align, std::uintptr_t* word) {
        std::uintptr_t candidate = (page.start + W + align - 1) & ~std::uintptr_t(align - 1);
        if (candidate + size > page.end) return false;
        *word = candidate - W;
        return true;
    }
};

// One block of size bytes at align from the holder and from the walk: both
// give the same address, and both make a new page or neither does.
void allocateInBoth(MemoryHolderFixed& holder, PageWalkModel& model, const CountingAllocator& allocator,
                    unsigned int size, unsigned int align, unsigned int pageSize) {
    std::size_t requestsBefore = allocator.requests.size();

    std::uintptr_t block = reinterpret_cast<std::uintptr_t>(holder.malloc_exe(size, align));

    bool holderMadePage = allocator.requests.size() != requestsBefore;
    std::uintptr_t newBase =
        holderMadePage ? reinterpret_cast<std::uintptr_t>(allocator.requests.back().ptr) : 0;
    bool modelMadePage = false;
    ASSERT_EQ(block, model.allocate(size, align, newBase, pageSize, &modelMadePage));
    ASSERT_EQ(holderMadePage, modelMadePage);
}

// The holder's list of pages with room is the walk's list: the same pages, in
// the same order, with the same rests.
void expectTheWalksList(const MemoryHolderFixed& holder, const PageWalkModel& model) {
    MHPageHeaderFixed* page = holder.getPages();
    for (const PageWalkModel::Page& expected : model.list) {
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(page), expected.base);
        ASSERT_EQ(page->restSize, PageWalkModel::rest(expected));
        page = page->nextPage;
    }
    ASSERT_EQ(page, nullptr);
}

// Thousands of blocks of mixed sizes and alignments, with many equal sizes so
// that pages tie on their rest: every block lies where the walk puts it, and
// the list of pages with room is the walk's list, in the same order.
TEST_F(FixedHolderTest, EveryBlockGoesWhereThePageWalkPutsItAmongManyPages) {
    for (unsigned int pageSize : {1024u, 8192u}) {
        SCOPED_TRACE(pageSize);
        MemoryHolderFixed holder(LDAllocator::MAIN, "walk", pageSize);
        PageWalkModel model;
        std::mt19937 random(pageSize);
        const unsigned int aligns[] = {W, W, W, 16, 32};
        for (int step = 0; step < 4000; ++step) {
            unsigned int kind = random() % 10;
            unsigned int size = kind < 6   ? random() % 97
                                : kind < 9 ? pageSize / 8 * 5 + 4 * (random() % 4)
                                           : pageSize + random() % 100;
            unsigned int align = aligns[random() % 5];
            SCOPED_TRACE(step);
            allocateInBoth(holder, model, allocator, size, align, pageSize);
            if (HasFatalFailure()) return;
            if (step % 50 == 0 || step > 3900) {
                expectTheWalksList(holder, model);
                if (HasFatalFailure()) return;
            }
        }
        EXPECT_GT(model.list.size(), 100u);
    }
}

// Pages of one rest whose free space starts at different alignments: blocks
// of 32-byte alignment that fit the first page of such a run but not the next,
// so that the first page leaves a run that goes on. Oversized blocks at
// 32-byte alignment leave 40 bytes in pages of their own, with starts that
// differ by the block size; small blocks fit some of them and not others.
TEST_F(FixedHolderTest, RunsOfOneRestKeepTheWalksOrderWhenTheirFirstPageIsTaken) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "runs", 1024);
    PageWalkModel model;
    std::mt19937 random(7);
    for (int step = 0; step < 3000; ++step) {
        const bool oversized = random() % 5 < 2;
        unsigned int size = oversized ? 1100 + random() % 64 : random() % 33;
        unsigned int align = oversized || random() % 4 != 0 ? 32 : W;
        SCOPED_TRACE(step);
        allocateInBoth(holder, model, allocator, size, align, 1024);
        if (HasFatalFailure()) return;
        expectTheWalksList(holder, model);
        if (HasFatalFailure()) return;
    }
}

}  // namespace

#if defined(KINEMO_SANITIZE) || defined(__SANITIZE_ADDRESS__)

namespace {

class FixedHolderSanitizerTest : public FixedHolderTest {};

TEST_F(FixedHolderSanitizerTest, WritePastABlockIntoFreePageSpaceIsCaught) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "poison", 2048);
    volatile char* block = static_cast<char*>(holder.malloc_exe(24, W));
    block[23] = 1;
    EXPECT_DEATH(block[24] = 1, "use-after-poison|heap-buffer-overflow");
}

TEST_F(FixedHolderSanitizerTest, WriteIntoTheWordBeforeABlockIsCaught) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "poison", 2048);
    volatile char* block = static_cast<char*>(holder.malloc_exe(32, W));
    EXPECT_DEATH(block[-1] = 1, "use-after-poison|heap-buffer-overflow");
}

}  // namespace

#endif
