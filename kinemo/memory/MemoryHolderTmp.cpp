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

// Puts page at the head of list.
void pushFront(MHPageHeaderTmp*& list, MHPageHeaderTmp* page) {
    page->nextPage = list;
    list = page;
}

// Unlinks page, whose predecessor in list is prevPage (null for the head).
void unlink(MHPageHeaderTmp*& list, MHPageHeaderTmp* prevPage, MHPageHeaderTmp* page) {
    if (prevPage) {
        prevPage->nextPage = page->nextPage;
    } else {
        list = page->nextPage;
    }
    page->nextPage = nullptr;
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
    return page;
}

// Unlinks page from whichever list of bin holds it and gives it back to the allocator.
void MemoryHolderTmp::deletePage(MHPageHeaderTmp* page, MHBin* bin) {
    bool found = false;
    MHPageHeaderTmp* prevPage = getPrevPage(bin->fullPages, page, &found);
    if (found) {
        unlink(bin->fullPages, prevPage, page);
    } else {
        prevPage = getPrevPage(bin->pages, page, &found);
        if (found) unlink(bin->pages, prevPage, page);
    }
    releasePage(page);
}

MHPageHeaderTmp* MemoryHolderTmp::getPrevPage(MHPageHeaderTmp* list, MHPageHeaderTmp* page, bool* found) {
    MHPageHeaderTmp* prevPage = nullptr;
    for (MHPageHeaderTmp* cursor = list; cursor; cursor = cursor->nextPage) {
        if (cursor == page) {
            *found = true;
            return prevPage;
        }
        prevPage = cursor;
    }
    *found = false;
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
            unlink(bin->pages, prevPage, page);
            pushFront(bin->fullPages, page);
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
        pushFront(bin->fullPages, page);
    } else {
        pushFront(bin->pages, page);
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
// least half a page of free chunks between them.
bool MemoryHolderTmp::shouldReturnEmptyPage(MHPageHeaderTmp* page, MHBin* bin) {
    unsigned int otherFreeCount = 0;
    for (MHPageHeaderTmp* cursor = bin->pages; cursor; cursor = cursor->nextPage) {
        if (cursor != page) otherFreeCount += cursor->freeCount;
    }
    return otherFreeCount >= static_cast<unsigned int>(page->freeCount / 2);
}

// A page that was full and has a free chunk again goes to the head of the pages with room.
void MemoryHolderTmp::moveFromFullToPages(MHPageHeaderTmp* page, MHBin* bin) {
    bool found = false;
    MHPageHeaderTmp* prevPage = getPrevPage(bin->fullPages, page, &found);
    if (!found) return;
    unlink(bin->fullPages, prevPage, page);
    pushFront(bin->pages, page);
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
