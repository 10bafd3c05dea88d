#include "kinemo/memory/MemoryHolderFixed.h"

#include <cinttypes>
#include <climits>
#include <cstdint>
#include <new>

#include "kinemo/memory/MHPageHeaderFixed.h"
#include "kinemo/memory/MemoryPoison.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/util/UtDebug.h"

namespace kinemo {

unsigned int MemoryHolderFixed::defaultPageSize = 8192;
int MemoryHolderFixed::holderAmount = 0;

namespace {

// Bytes of the back-pointer word before every block.
const unsigned int WORD_SIZE = sizeof(void*);
// Bytes at the start of every page reserved for its header.
const unsigned int PAGE_HEADER_RESERVE = 64;
// A page whose rest falls below this many bytes is no longer allocated from.
const unsigned int FULL_PAGE_REST = 32;

static_assert(sizeof(MHPageHeaderFixed) <= PAGE_HEADER_RESERVE - sizeof(void*),
              "the page header must fit before the first back-pointer word");

// address rounded up to a multiple of align (a power of two).
std::uintptr_t roundUp(std::uintptr_t address, unsigned int align) {
    return (address + align - 1) & ~static_cast<std::uintptr_t>(align - 1);
}

}  // namespace

MemoryHolderFixed::MemoryHolderFixed(LDAllocator::Type allocType, const char* holderName,
                                     unsigned int holderPageSize)
    : pages(nullptr),
      fullPages(nullptr),
      allocType(allocType),
      holderName(holderName),
      holderNo(holderAmount++),
      holderPageSize(holderPageSize) {}

MemoryHolderFixed::~MemoryHolderFixed() {
    clear();
}

void* MemoryHolderFixed::malloc_exe(unsigned int size, int align) {
    if (align < static_cast<int>(WORD_SIZE)) align = WORD_SIZE;

    char* wordPtr = nullptr;
    MHPageHeaderFixed* page = choosePage(size, align, &wordPtr);
    if (!page) return nullptr;

    char* block = wordPtr + WORD_SIZE;
    unpoisonMemory(block, size);
    APageHeader::setHeaderOfBlock(block, page);
    page->startPtr = block + size;
    page->restSize = static_cast<unsigned int>(page->endPtr - page->startPtr);

    if (page->restSize < FULL_PAGE_REST) {
        moveToFullPages(page);
    } else {
        restoreOrder(page);
    }
    return block;
}

void MemoryHolderFixed::free_exe(APageHeader*, void*) {}

void MemoryHolderFixed::clear() {
    clear_exe(pages);
    clear_exe(fullPages);
    pages = nullptr;
    fullPages = nullptr;
}

void MemoryHolderFixed::healthCheck() {
    checkPages(pages);
    checkPages(fullPages);
}

void MemoryHolderFixed::checkPages(MHPageHeaderFixed* page) {
    for (; page; page = page->nextPage) {
        std::uintptr_t spannedBytes =
            reinterpret_cast<std::uintptr_t>(page->endPtr) - reinterpret_cast<std::uintptr_t>(page);
        if (spannedBytes != page->pageSize) {
            UtDebug::println("PageHeader is corrupted!");
            UtDebug::debugBreak();
        }
    }
}

void MemoryHolderFixed::dumpPages(MHPageHeaderFixed* page) {
    for (; page; page = page->nextPage) {
        std::uintptr_t shownAddress =
            reinterpret_cast<std::uintptr_t>(page) + PAGE_HEADER_RESERVE - WORD_SIZE;
        UtDebug::println("\t\tpage[%02d] 0x%08" PRIXPTR " (size %6d ,rest %6d)", page->pageNo, shownAddress,
                         static_cast<int>(page->pageSize), static_cast<int>(page->restSize));
    }
}

// The back-pointer word of a block of size bytes at a multiple of align that
// fits in page, or null.
char* MemoryHolderFixed::getAvailablePtr(MHPageHeaderFixed* page, unsigned int size, int align) {
    std::uintptr_t candidate = roundUp(reinterpret_cast<std::uintptr_t>(page->startPtr) + WORD_SIZE, align);
    std::uintptr_t end = reinterpret_cast<std::uintptr_t>(page->endPtr);
    if (candidate > end || size > end - candidate) return nullptr;
    return reinterpret_cast<char*>(candidate - WORD_SIZE);
}

// Makes a page with room for a block of size bytes at a multiple of align and
// puts it at the head of the list. Answers the back-pointer word of its first
// block, or null when the page size would overflow or the allocator gives nothing.
char* MemoryHolderFixed::createNewPage(unsigned int size, int align) {
    unsigned long long neededBytes = static_cast<unsigned long long>(size) +
                                     static_cast<unsigned int>(align) + PAGE_HEADER_RESERVE + WORD_SIZE;
    if (neededBytes > UINT_MAX) return nullptr;
    unsigned int pageBytes = static_cast<unsigned int>(neededBytes);
    if (pageBytes < holderPageSize) pageBytes = holderPageSize;

    char* memory = static_cast<char*>(UtMemory::allocator_malloc(pageBytes, allocType));
    if (!memory) return nullptr;

    MHPageHeaderFixed* page = new (memory) MHPageHeaderFixed();
    page->endPtr = memory + pageBytes;
    page->pageSize = pageBytes;
    std::uintptr_t firstBlock =
        roundUp(reinterpret_cast<std::uintptr_t>(memory) + PAGE_HEADER_RESERVE, align);
    page->startPtr = reinterpret_cast<char*>(firstBlock) - WORD_SIZE;
    page->restSize = static_cast<unsigned int>(page->endPtr - page->startPtr);
    poisonMemory(memory + sizeof(MHPageHeaderFixed), pageBytes - sizeof(MHPageHeaderFixed));

    page->nextPage = pages;
    pages = page;
    return page->startPtr;
}

// Gives every page along the list back to the allocator.
void MemoryHolderFixed::clear_exe(MHPageHeaderFixed* page) {
    while (page) {
        MHPageHeaderFixed* nextPage = page->nextPage;
        unpoisonMemory(page, page->pageSize);
        UtMemory::allocator_free(page, allocType);
        page = nextPage;
    }
}

// The page a block of size bytes goes to, with the block's back-pointer word
// in wordPtr: the fullest page of the leading run of pages that fit (the list
// runs from the largest rest down), or a new page when the head has no room.
MHPageHeaderFixed* MemoryHolderFixed::choosePage(unsigned int size, int align, char** wordPtr) {
    char* headWord = pages ? getAvailablePtr(pages, size, align) : nullptr;
    if (!headWord) {
        *wordPtr = createNewPage(size, align);
        return *wordPtr ? pages : nullptr;
    }

    MHPageHeaderFixed* chosenPage = pages;
    *wordPtr = headWord;
    while (chosenPage->nextPage) {
        char* nextWord = getAvailablePtr(chosenPage->nextPage, size, align);
        if (!nextWord) break;
        chosenPage = chosenPage->nextPage;
        *wordPtr = nextWord;
    }
    return chosenPage;
}

// Unlinks page from the pages with room and puts it at the head of the full pages.
void MemoryHolderFixed::moveToFullPages(MHPageHeaderFixed* page) {
    MHPageHeaderFixed* prevPage = findPrevPage(page);
    if (prevPage) {
        prevPage->nextPage = page->nextPage;
    } else {
        pages = page->nextPage;
    }
    page->nextPage = fullPages;
    fullPages = page;
}

// Moves page down the list, one place at a time, while the page after it has
// a larger rest.
void MemoryHolderFixed::restoreOrder(MHPageHeaderFixed* page) {
    MHPageHeaderFixed* prevPage = findPrevPage(page);
    MHPageHeaderFixed* nextPage = page->nextPage;
    while (nextPage && nextPage->restSize > page->restSize) {
        if (prevPage) {
            prevPage->nextPage = nextPage;
        } else {
            pages = nextPage;
        }
        page->nextPage = nextPage->nextPage;
        nextPage->nextPage = page;
        prevPage = nextPage;
        nextPage = page->nextPage;
    }
}

// The page before page in the pages with room; null when page is the head.
MHPageHeaderFixed* MemoryHolderFixed::findPrevPage(MHPageHeaderFixed* page) {
    MHPageHeaderFixed* prevPage = nullptr;
    for (MHPageHeaderFixed* cursor = pages; cursor && cursor != page; cursor = cursor->nextPage) {
        prevPage = cursor;
    }
    return prevPage;
}

}  // namespace kinemo
