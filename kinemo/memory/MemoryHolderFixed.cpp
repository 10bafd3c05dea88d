#include "kinemo/memory/MemoryHolderFixed.h"

#include <cinttypes>
#include <climits>
#include <cstdint>
#include <new>

#include "kinemo/memory/MHPageHeaderFixed.h"
#include "kinemo/memory/MemoryPoison.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/util/SerialNumber.h"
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

// Node of the search tree over the runs of the list: the pages of one rest
// follow each other, and the first page of each run holds the run's node (a
// treap: ordered like the list, each node's priority at least its children's).
// The node lies at the end of its page's free space.
struct RunNode {
    MHPageHeaderFixed* left;   // runs of more rest
    MHPageHeaderFixed* right;  // runs of less rest
    unsigned int priority;     // balancing priority
};

static_assert(sizeof(RunNode) + alignof(RunNode) - 1 <= FULL_PAGE_REST,
              "a run's node must fit in the free space every page of the list keeps");

RunNode* nodeOf(const MHPageHeaderFixed* page) {
    std::uintptr_t nodeAddress = reinterpret_cast<std::uintptr_t>(page->endPtr) - sizeof(RunNode);
    return reinterpret_cast<RunNode*>(nodeAddress & ~static_cast<std::uintptr_t>(alignof(RunNode) - 1));
}

// The link (the root or a child field) that holds the run of rest, which the tree has.
MHPageHeaderFixed** runLink(MHPageHeaderFixed** link, unsigned int rest) {
    while ((*link)->restSize != rest)
        link = rest > (*link)->restSize ? &nodeOf(*link)->left : &nodeOf(*link)->right;
    return link;
}

// Splits the tree at root, which has no run of rest, into the runs of more
// rest (*before) and those of less (*after).
void splitTree(MHPageHeaderFixed* root, unsigned int rest, MHPageHeaderFixed** before,
               MHPageHeaderFixed** after) {
    while (root) {
        RunNode* node = nodeOf(root);
        if (root->restSize > rest) {
            *before = root;
            before = &node->right;
            root = node->right;
        } else {
            *after = root;
            after = &node->left;
            root = node->left;
        }
    }
    *before = nullptr;
    *after = nullptr;
}

// Joins two trees whose runs all come first (first) and last (second).
MHPageHeaderFixed* mergeTrees(MHPageHeaderFixed* first, MHPageHeaderFixed* second) {
    MHPageHeaderFixed* root = nullptr;
    MHPageHeaderFixed** link = &root;
    while (first && second) {
        RunNode* firstNode = nodeOf(first);
        RunNode* secondNode = nodeOf(second);
        if (firstNode->priority >= secondNode->priority) {
            *link = first;
            link = &firstNode->right;
            first = firstNode->right;
        } else {
            *link = second;
            link = &secondNode->left;
            second = secondNode->left;
        }
    }
    *link = first ? first : second;
    return root;
}

// Puts head, whose node holds its priority and whose rest no run of the tree
// has, into the tree at *root: down the path its rest gives until a node of
// lower priority, whose subtree it splits between its own two children.
void insertRun(MHPageHeaderFixed** root, MHPageHeaderFixed* head) {
    RunNode* headNode = nodeOf(head);
    MHPageHeaderFixed** link = root;
    while (*link && nodeOf(*link)->priority >= headNode->priority)
        link = head->restSize > (*link)->restSize ? &nodeOf(*link)->left : &nodeOf(*link)->right;
    splitTree(*link, head->restSize, &headNode->left, &headNode->right);
    *link = head;
}

}  // namespace

MemoryHolderFixed::MemoryHolderFixed(LDAllocator::Type allocType, const char* holderName,
                                     unsigned int holderPageSize)
    : pages(nullptr),
      fullPages(nullptr),
      allocType(allocType),
      holderName(holderName),
      holderNo(takeSerialNumber(holderAmount)),
      holderPageSize(holderPageSize),
      lastPage(nullptr),
      treeRoot(nullptr),
      priorityState(0x9E3779B9u ^ static_cast<unsigned int>(holderNo)) {}

MemoryHolderFixed::~MemoryHolderFixed() {
    clear();
}

void* MemoryHolderFixed::malloc_exe(unsigned int size, int align) {
    if (align < static_cast<int>(WORD_SIZE)) align = WORD_SIZE;

    char* wordPtr = nullptr;
    bool isNewPage = false;
    MHPageHeaderFixed* page = choosePage(size, align, &wordPtr, &isNewPage);
    if (!page) return nullptr;
    char* block = wordPtr + WORD_SIZE;
    unsigned int newRest = static_cast<unsigned int>(page->endPtr - (block + size));
    // A page of the list goes behind every page with more rest and before
    // those with as much or less, which is where moving it down one place at
    // a time would put it. When the page behind it has no more rest than the
    // new rest, that place is its own: it only leaves its run for the run of
    // the new rest, and the nodes, at the ends of the pages, stay clear of the block.
    const bool staysInPlace =
        !isNewPage && newRest >= FULL_PAGE_REST && (!page->nextPage || page->nextPage->restSize <= newRest);
    if (staysInPlace) {
        leaveRun(page);
    } else if (!isNewPage) {
        unlinkPage(page);
    }

    unpoisonMemory(block, size);
    APageHeader::setHeaderOfBlock(block, page);
    page->startPtr = block + size;
    page->restSize = newRest;

    if (staysInPlace) {
        joinRun(page);
    } else if (page->restSize < FULL_PAGE_REST) {
        page->nextPage = fullPages;
        fullPages = page;
    } else {
        linkPage(page);
    }
    return block;
}

void MemoryHolderFixed::free_exe(APageHeader*, void*) {}

void MemoryHolderFixed::clear() {
    clear_exe(pages);
    clear_exe(fullPages);
    pages = nullptr;
    fullPages = nullptr;
    lastPage = nullptr;
    treeRoot = nullptr;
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

// Makes a page with room for a block of size bytes at a multiple of align,
// not yet in any list. Answers it with the back-pointer word of its first
// block in wordPtr, or null when the page size would overflow or the
// allocator gives nothing.
MHPageHeaderFixed* MemoryHolderFixed::createNewPage(unsigned int size, int align, char** wordPtr) {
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

    *wordPtr = page->startPtr;
    return page;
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
// runs from the largest rest down), or a new page (*isNewPage) when the head
// has no room.
//
// Every page whose rest covers the block, its word and the largest alignment
// gap fits whatever its start, so the run reaches at least the last of those;
// the tree finds it at once (or no search is needed, when even the last page
// has that much rest), and only the pages behind it, whose rest lies within
// align - 1 bytes of that bound, are tried one by one.
MHPageHeaderFixed* MemoryHolderFixed::choosePage(unsigned int size, int align, char** wordPtr,
                                                 bool* isNewPage) {
    char* headWord = pages ? getAvailablePtr(pages, size, align) : nullptr;
    if (!headWord) {
        *isNewPage = true;
        return createNewPage(size, align, wordPtr);
    }

    const unsigned long long sureFit = static_cast<unsigned long long>(size) + WORD_SIZE + align - 1;
    MHPageHeaderFixed* firstUnsure = firstPageWithRestBelow(sureFit);
    MHPageHeaderFixed* chosenPage = firstUnsure ? firstUnsure->prevPage : lastPage;
    if (!chosenPage) chosenPage = pages;
    *wordPtr = chosenPage == pages ? headWord : getAvailablePtr(chosenPage, size, align);
    while (chosenPage->nextPage) {
        char* nextWord = getAvailablePtr(chosenPage->nextPage, size, align);
        if (!nextWord) break;
        chosenPage = chosenPage->nextPage;
        *wordPtr = nextWord;
    }
    return chosenPage;
}

// The first page of the list whose rest is below restLimit, or null. The ends
// of the list answer most searches without the tree.
MHPageHeaderFixed* MemoryHolderFixed::firstPageWithRestBelow(unsigned long long restLimit) const {
    if (!pages || lastPage->restSize >= restLimit) return nullptr;
    if (pages->restSize < restLimit) return pages;
    if (pages->nextPage->restSize < restLimit) return pages->nextPage;
    MHPageHeaderFixed* found = nullptr;
    MHPageHeaderFixed* cursor = treeRoot;
    while (cursor) {
        if (cursor->restSize < restLimit) {
            found = cursor;
            cursor = nodeOf(cursor)->left;
        } else {
            cursor = nodeOf(cursor)->right;
        }
    }
    return found;
}

// Puts page, whose rest is at least 32 bytes, into the list before the first
// page with as much rest or less, which makes it the first page of its run.
void MemoryHolderFixed::linkPage(MHPageHeaderFixed* page) {
    MHPageHeaderFixed* nextPage =
        pages && page->restSize < pages->restSize ? firstPageWithRestBelow(page->restSize + 1ull) : pages;
    MHPageHeaderFixed* prevPage = nextPage ? nextPage->prevPage : lastPage;
    page->nextPage = nextPage;
    page->prevPage = prevPage;
    if (prevPage) {
        prevPage->nextPage = page;
    } else {
        pages = page;
    }
    if (nextPage) {
        nextPage->prevPage = page;
    } else {
        lastPage = page;
    }
    joinRun(page);
}

// Takes page out of the list and its run.
void MemoryHolderFixed::unlinkPage(MHPageHeaderFixed* page) {
    leaveRun(page);
    if (page->prevPage) {
        page->prevPage->nextPage = page->nextPage;
    } else {
        pages = page->nextPage;
    }
    if (page->nextPage) {
        page->nextPage->prevPage = page->prevPage;
    } else {
        lastPage = page->prevPage;
    }
    page->nextPage = nullptr;
    page->prevPage = nullptr;
}

// Makes page, which is in the list behind every page with more rest, the
// first page of its run: it takes the node of the run's first page so far,
// or brings a node of its own for a new run.
void MemoryHolderFixed::joinRun(MHPageHeaderFixed* page) {
    RunNode* node = nodeOf(page);
    unpoisonMemory(node, sizeof(RunNode));
    MHPageHeaderFixed* nextPage = page->nextPage;
    if (nextPage && nextPage->restSize == page->restSize) {
        RunNode* oldNode = nodeOf(nextPage);
        *node = *oldNode;
        *runLink(&treeRoot, page->restSize) = page;
        poisonMemory(oldNode, sizeof(RunNode));
        return;
    }
    priorityState ^= priorityState << 13;
    priorityState ^= priorityState >> 17;
    priorityState ^= priorityState << 5;
    node->priority = priorityState;
    insertRun(&treeRoot, page);
}

// Takes page out of its run, before its rest changes or it leaves the list.
// When it was the run's first page, the next page of the run takes the
// node over, or the run leaves the tree with its last page.
void MemoryHolderFixed::leaveRun(MHPageHeaderFixed* page) {
    if (page->prevPage && page->prevPage->restSize == page->restSize) return;
    MHPageHeaderFixed** link = runLink(&treeRoot, page->restSize);
    RunNode* node = nodeOf(page);
    MHPageHeaderFixed* nextPage = page->nextPage;
    if (nextPage && nextPage->restSize == page->restSize) {
        RunNode* newNode = nodeOf(nextPage);
        unpoisonMemory(newNode, sizeof(RunNode));
        *newNode = *node;
        *link = nextPage;
    } else {
        *link = mergeTrees(node->left, node->right);
    }
    poisonMemory(node, sizeof(RunNode));
}

}  // namespace kinemo
