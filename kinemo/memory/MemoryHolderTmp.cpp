#include "kinemo/memory/MemoryHolderTmp.h"

#include <cstdint>
#include <initializer_list>
#include <new>

#include "kinemo/memory/MHPageHeaderTmp.h"
#include "kinemo/memory/MemoryPoison.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/util/SerialNumber.h"
#include "kinemo/util/UtDebug.h"

namespace kinemo {

int MemoryHolderTmp::holderAmount = 0;

namespace {

// Bytes of the back-pointer word before every block.
const unsigned int WORD_SIZE = sizeof(void*);
// Pages start at a multiple of this many bytes.
const unsigned int PAGE_ALIGN = 32;
// Header plus the slack lost when the page start is rounded up.
const unsigned int PAGE_OVERHEAD = 96;
// The largest block whose page size still fits in 32 bits.
const unsigned int MAX_LARGE_BLOCK = 0xFFFFFFFFu - WORD_SIZE - PAGE_OVERHEAD;

struct BinShape {
    unsigned int chunkSize;  // bytes per chunk, back-pointer word included; 0 for large blocks
    unsigned int pageSize;   // bytes per page; 0 for large blocks
};

const BinShape BIN_SHAPES[MemoryHolderTmp::BIN_COUNT] = {
    {32, 2144}, {64, 2144}, {128, 2144}, {256, 4192}, {512, 4192}, {0, 0},
};

// Every page keeps a back link in the rounding slack around its chunks: the
// page before it in its list and which of its bin's two lists that is, so that
// taking a page out of a list needs no walk along it. The slack comes to
// 32 + W bytes at least: the alignOffset bytes before the page and what
// follows its last chunk. The link sits right before the page when
// alignOffset leaves room for it, else at the first pointer-aligned address
// after the last chunk, where at least 26 bytes are left.
enum PageList : std::uintptr_t { IN_NO_LIST = 0, IN_PAGES = 1, IN_FULL_PAGES = 2, LIST_BITS = 3 };
static_assert(LIST_BITS < PAGE_ALIGN, "the list bits must fit below a page address");

std::uintptr_t* backLinkOf(const MHPageHeaderTmp* page) {
    std::uintptr_t pageAddress = reinterpret_cast<std::uintptr_t>(page);
    if (page->alignOffset >= sizeof(std::uintptr_t)) {
        return reinterpret_cast<std::uintptr_t*>(pageAddress - sizeof(std::uintptr_t));
    }
    std::uintptr_t chunksEnd =
        pageAddress + 64 - WORD_SIZE + static_cast<std::uintptr_t>(page->chunkCount) * page->chunkSize;
    const std::uintptr_t linkAlign = alignof(std::uintptr_t);
    return reinterpret_cast<std::uintptr_t*>((chunksEnd + linkAlign - 1) & ~(linkAlign - 1));
}

void setBackLink(MHPageHeaderTmp* page, MHPageHeaderTmp* prevPage, PageList list) {
    *backLinkOf(page) = reinterpret_cast<std::uintptr_t>(prevPage) | list;
}

MHPageHeaderTmp* backLinkPage(const MHPageHeaderTmp* page) {
    return reinterpret_cast<MHPageHeaderTmp*>(*backLinkOf(page) & ~static_cast<std::uintptr_t>(LIST_BITS));
}

PageList backLinkList(const MHPageHeaderTmp* page) {
    return static_cast<PageList>(*backLinkOf(page) & LIST_BITS);
}

// Puts page at the head of list, which is the list of kind `kind`.
void pushFront(MHPageHeaderTmp*& list, PageList kind, MHPageHeaderTmp* page) {
    if (list) setBackLink(list, page, kind);
    page->nextPage = list;
    setBackLink(page, nullptr, kind);
    list = page;
}

// Unlinks page, whose predecessor in list, the list of kind `kind`, is prevPage
// (null for the head).
void unlink(MHPageHeaderTmp*& list, PageList kind, MHPageHeaderTmp* prevPage, MHPageHeaderTmp* page) {
    MHPageHeaderTmp* nextPage = page->nextPage;
    if (prevPage) {
        prevPage->nextPage = nextPage;
    } else {
        list = nextPage;
    }
    if (nextPage) setBackLink(nextPage, prevPage, kind);
    page->nextPage = nullptr;
    setBackLink(page, nullptr, IN_NO_LIST);
}

}  // namespace

MemoryHolderTmp::MemoryHolderTmp(LDAllocator::Type allocType, const char* holderName)
    : allocType(allocType), holderName(holderName), holderNo(takeSerialNumber(holderAmount)) {
    for (int binIndex = 0; binIndex < BIN_COUNT; ++binIndex) {
        bins[binIndex].init(static_cast<unsigned short>(binIndex), BIN_SHAPES[binIndex].chunkSize,
                            BIN_SHAPES[binIndex].pageSize);
    }
}

MemoryHolderTmp::~MemoryHolderTmp() {
    clear();
}

void* MemoryHolderTmp::malloc_exe(unsigned int size, int) {
    MHBin* bin = getBinForSize(size);
    if (bin->chunkSize == 0 && size > MAX_LARGE_BLOCK) return nullptr;
    unsigned int chunkSize = bin->getChunkSize(size);

    void* block = takeChunkFromPages(bin, size);
    if (!block) block = takeChunkFromNewPage(bin, chunkSize, size);
    return block;
}

void MemoryHolderTmp::free_exe(APageHeader* header, void* ptr) {
    MHPageHeaderTmp* page = static_cast<MHPageHeaderTmp*>(header);
    if (page->binNo >= BIN_COUNT) return;
    MHBin* bin = &bins[page->binNo];

    int index = page->getIndexOfPtr(ptr);
    if (index < 0 || index >= page->chunkCount) return;
    poisonMemory(page->getPtr(index), page->chunkSize - WORD_SIZE);
    page->setFlag(index, false);
    ++page->freeCount;

    if (page->freeCount == page->chunkCount) {
        if (shouldReturnEmptyPage(page, bin)) deletePage(page, bin);
        return;
    }
    if (page->freeCount == 1) moveFromFullToPages(page, bin);
}

void MemoryHolderTmp::clear() {
    for (MHBin& bin : bins) {
        clearList(bin.pages);
        clearList(bin.fullPages);
        bin.pages = nullptr;
        bin.fullPages = nullptr;
    }
}

MHBin* MemoryHolderTmp::getBinForSize(unsigned int size) {
    for (int binIndex = 0; binIndex < LARGE_BIN; ++binIndex) {
        unsigned int chunkSize = bins[binIndex].chunkSize;
        if (chunkSize >= WORD_SIZE && size <= chunkSize - WORD_SIZE) return &bins[binIndex];
    }
    return &bins[LARGE_BIN];
}

MHBin* MemoryHolderTmp::getBin(int index) {
    if (index < 0 || index >= BIN_COUNT) return nullptr;
    return &bins[index];
}

int MemoryHolderTmp::getBlocksInUse() {
    int blocks = 0;
    for (int binIndex = 0; binIndex < BIN_COUNT; ++binIndex) {
        MHBin& bin = bins[binIndex];
        for (MHPageHeaderTmp* list : {bin.pages, bin.fullPages}) {
            for (MHPageHeaderTmp* page = list; page != nullptr; page = page->nextPage) {
                blocks += binIndex == LARGE_BIN ? 1 : page->chunkCount - page->freeCount;
            }
        }
    }
    return blocks;
}

bool MemoryHolderTmp::checkBackLinks_TestImpl() {
    for (MHBin& bin : bins) {
        for (MHPageHeaderTmp* list : {bin.pages, bin.fullPages}) {
            const PageList kind = list == bin.pages ? IN_PAGES : IN_FULL_PAGES;
            MHPageHeaderTmp* prevPage = nullptr;
            for (MHPageHeaderTmp* page = list; page != nullptr; prevPage = page, page = page->nextPage) {
                if (backLinkPage(page) != prevPage || backLinkList(page) != kind) return false;
            }
        }
    }
    return true;
}

void MemoryHolderTmp::dumpPages() {
    UtDebug::print("----- pages -----\n");
    for (MHBin& bin : bins) {
        UtDebug::print("bin[%3d] : ", static_cast<int>(bin.chunkSize));
        dumpPages_exe(bin.pages, &bin);
        if (bin.fullPages) {
            UtDebug::print(" << FULL >> ");
            dumpPages_exe(bin.fullPages, &bin);
        }
        UtDebug::print("\n");
    }
    UtDebug::print("\n----------------\n");
}

// A page for chunks of chunkSize bytes in bin, with every chunk free, in no
// list yet; null when the allocator gives nothing.
MHPageHeaderTmp* MemoryHolderTmp::createNewPage(MHBin* bin, unsigned int chunkSize) {
    unsigned int pageBytes = chunkSize + PAGE_OVERHEAD;
    if (pageBytes < bin->pageSize) pageBytes = bin->pageSize;

    char* rawMemory = static_cast<char*>(UtMemory::allocator_malloc(pageBytes, allocType));
    if (!rawMemory) return nullptr;

    std::uintptr_t rawAddress = reinterpret_cast<std::uintptr_t>(rawMemory);
    std::uintptr_t pageAddress = (rawAddress + PAGE_ALIGN - 1) & ~static_cast<std::uintptr_t>(PAGE_ALIGN - 1);
    unsigned int alignOffset = static_cast<unsigned int>(pageAddress - rawAddress);
    char* pageStart = rawMemory + alignOffset;

    MHPageHeaderTmp* page = new (pageStart) MHPageHeaderTmp(this, bin, pageBytes, chunkSize, alignOffset);
    poisonMemory(rawMemory, alignOffset);
    poisonMemory(pageStart + sizeof(MHPageHeaderTmp), pageBytes - alignOffset - sizeof(MHPageHeaderTmp));
    unpoisonMemory(backLinkOf(page), sizeof(std::uintptr_t));
    setBackLink(page, nullptr, IN_NO_LIST);
    return page;
}

// Unlinks page from whichever list of bin holds it and gives it back to the allocator.
void MemoryHolderTmp::deletePage(MHPageHeaderTmp* page, MHBin* bin) {
    bool found = false;
    MHPageHeaderTmp* prevPage = getPrevPage(bin->fullPages, page, &found);
    if (found) {
        unlink(bin->fullPages, IN_FULL_PAGES, prevPage, page);
    } else {
        prevPage = getPrevPage(bin->pages, page, &found);
        if (found) unlink(bin->pages, IN_PAGES, prevPage, page);
    }
    releasePage(page);
}

// Answered from the page's back link; list is one of the two lists of the
// page's bin, or null.
MHPageHeaderTmp* MemoryHolderTmp::getPrevPage(MHPageHeaderTmp* list, MHPageHeaderTmp* page, bool* found) {
    *found = false;
    if (!list || !page || page->binNo >= BIN_COUNT) return nullptr;
    const MHBin& bin = bins[page->binNo];
    const PageList kind = backLinkList(page);
    if ((kind == IN_PAGES && list == bin.pages) || (kind == IN_FULL_PAGES && list == bin.fullPages)) {
        *found = true;
        return backLinkPage(page);
    }
    return nullptr;
}

void MemoryHolderTmp::dumpPages_exe(MHPageHeaderTmp* list, MHBin* bin) {
    for (MHPageHeaderTmp* page = list; page; page = page->nextPage) {
        int usedCount = page->chunkCount - page->freeCount;
        int chunkCount = page->chunkCount;
        if (bin->binNo == LARGE_BIN) {
            UtDebug::print("[%2d/%2d %8d] ", usedCount, chunkCount, static_cast<int>(page->chunkSize));
        } else if (page->flags1 != 0) {
            UtDebug::print("[%2d/%2d %08X %08X] ", usedCount, chunkCount, page->flags0, page->flags1);
        } else {
            UtDebug::print("[%2d/%2d %08X] ", usedCount, chunkCount, page->flags0);
        }
    }
}

// A block of size bytes from the first page of bin with a free chunk; a page
// that becomes full moves to the full pages. Null when no page has room.
void* MemoryHolderTmp::takeChunkFromPages(MHBin* bin, unsigned int size) {
    MHPageHeaderTmp* prevPage = nullptr;
    for (MHPageHeaderTmp* page = bin->pages; page; prevPage = page, page = page->nextPage) {
        int index = page->getFirstEmptyIndexAndSetFlag(bin);
        if (index < 0) continue;
        if (page->freeCount == 0) {
            unlink(bin->pages, IN_PAGES, prevPage, page);
            pushFront(bin->fullPages, IN_FULL_PAGES, page);
        }
        return handOutChunk(page, index, size);
    }
    return nullptr;
}

// A block of size bytes from the first chunk of a new page of bin.
void* MemoryHolderTmp::takeChunkFromNewPage(MHBin* bin, unsigned int chunkSize, unsigned int size) {
    MHPageHeaderTmp* page = createNewPage(bin, chunkSize);
    if (!page) return nullptr;
    int index = page->getFirstEmptyIndexAndSetFlag(bin);
    if (page->freeCount == 0) {
        pushFront(bin->fullPages, IN_FULL_PAGES, page);
    } else {
        pushFront(bin->pages, IN_PAGES, page);
    }
    if (index < 0) return nullptr;
    return handOutChunk(page, index, size);
}

// Makes the block of chunk index usable for size bytes and stores its page in
// the word before it.
void* MemoryHolderTmp::handOutChunk(MHPageHeaderTmp* page, int index, unsigned int size) {
    char* block = page->getPtr(index);
    unpoisonMemory(block, size);
    APageHeader::setHeaderOfBlock(block, page);
    return block;
}

// An empty page goes back when the other pages of its bin with room have at
// least half a page of free chunks between them. Each of them has one at
// least, so the count stops after at most half a page's chunks of pages.
bool MemoryHolderTmp::shouldReturnEmptyPage(MHPageHeaderTmp* page, MHBin* bin) {
    const unsigned int enough = static_cast<unsigned int>(page->freeCount / 2);
    unsigned int otherFreeCount = 0;
    for (MHPageHeaderTmp* cursor = bin->pages; cursor && otherFreeCount < enough; cursor = cursor->nextPage) {
        if (cursor != page) otherFreeCount += cursor->freeCount;
    }
    return otherFreeCount >= enough;
}

// A page that was full and has a free chunk again goes to the head of the pages with room.
void MemoryHolderTmp::moveFromFullToPages(MHPageHeaderTmp* page, MHBin* bin) {
    bool found = false;
    MHPageHeaderTmp* prevPage = getPrevPage(bin->fullPages, page, &found);
    if (!found) return;
    unlink(bin->fullPages, IN_FULL_PAGES, prevPage, page);
    pushFront(bin->pages, IN_PAGES, page);
}

// Gives page back to the allocator at the address the allocator gave.
void MemoryHolderTmp::releasePage(MHPageHeaderTmp* page) {
    char* rawMemory = reinterpret_cast<char*>(page) - page->alignOffset;
    unsigned int pageBytes = page->pageSize;
    unpoisonMemory(rawMemory, pageBytes);
    UtMemory::allocator_free(rawMemory, allocType);
}

void MemoryHolderTmp::clearList(MHPageHeaderTmp* list) {
    while (list) {
        MHPageHeaderTmp* nextPage = list->nextPage;
        releasePage(list);
        list = nextPage;
    }
}

}  // namespace kinemo
