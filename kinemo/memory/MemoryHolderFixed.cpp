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

// Node of the search tree over the pages with room (a treap: ordered like the
// list, each node's priority at least its children's). It lies at the end of
// its page's free space.
struct PageNode {
    MHPageHeaderFixed* left;   // pages before this one in the list
    MHPageHeaderFixed* right;  // pages after this one
    unsigned int priority;     // balancing priority
    unsigned int stamp;        // larger for the page whose rest was set later
};

static_assert(sizeof(PageNode) + alignof(PageNode) - 1 <= FULL_PAGE_REST,
              "a page's node must fit in the free space every page of the list keeps");

PageNode* nodeOf(const MHPageHeaderFixed* page) {
    std::uintptr_t nodeAddress = reinterpret_cast<std::uintptr_t>(page->endPtr) - sizeof(PageNode);
    return reinterpret_cast<PageNode*>(nodeAddress & ~static_cast<std::uintptr_t>(alignof(PageNode) - 1));
}

// True when a comes before b in the list: more rest, or the same rest and set later.
bool comesBefore(const MHPageHeaderFixed* a, const MHPageHeaderFixed* b) {
    if (a->restSize != b->restSize) return a->restSize > b->restSize;
    return nodeOf(a)->stamp > nodeOf(b)->stamp;
}

// Splits the tree at root into the pages before page (*before) and the rest
// (*after). *firstAfter is the first page of the rest, or null when it is empty.
void splitTree(MHPageHeaderFixed* root, const MHPageHeaderFixed* page, MHPageHeaderFixed** before,
               MHPageHeaderFixed** after, MHPageHeaderFixed** firstAfter) {
    if (!root) {
        *before = nullptr;
        *after = nullptr;
        return;
    }
    PageNode* node = nodeOf(root);
    if (comesBefore(root, page)) {
        splitTree(node->right, page, &node->right, after, firstAfter);
        *before = root;
    } else {
        *firstAfter = root;
        splitTree(node->left, page, before, &node->left, firstAfter);
        *after = root;
    }
}

// Joins two trees whose pages all come first (first) and last (second).
MHPageHeaderFixed* mergeTrees(MHPageHeaderFixed* first, MHPageHeaderFixed* second) {
    if (!first) return second;
    if (!second) return first;
    PageNode* firstNode = nodeOf(first);
    PageNode* secondNode = nodeOf(second);
    if (firstNode->priority >= secondNode->priority) {
        firstNode->right = mergeTrees(firstNode->right, second);
        return first;
    }
    secondNode->left = mergeTrees(first, secondNode->left);
    return second;
}

// The tree at root with page, which it does not hold, put in its order. The
// page goes down the path its order gives until it meets a node of lower
// priority, whose subtree it splits between its own two children.
// *firstAfter is the first page after it, when there is one; the caller sets it
// to null first.
MHPageHeaderFixed* insertIntoTree(MHPageHeaderFixed* root, MHPageHeaderFixed* page,
                                  MHPageHeaderFixed** firstAfter) {
    PageNode* pageNode = nodeOf(page);
    if (!root || pageNode->priority > nodeOf(root)->priority) {
        splitTree(root, page, &pageNode->left, &pageNode->right, firstAfter);
        return page;
    }
    PageNode* node = nodeOf(root);
    if (comesBefore(root, page)) {
        node->right = insertIntoTree(node->right, page, firstAfter);
    } else {
        *firstAfter = root;
        node->left = insertIntoTree(node->left, page, firstAfter);
    }
    return root;
}

// The tree at root with page, which it does not hold and which comes before
// every page it holds.
MHPageHeaderFixed* insertFirstIntoTree(MHPageHeaderFixed* root, MHPageHeaderFixed* page) {
    PageNode* pageNode = nodeOf(page);
    MHPageHeaderFixed** link = &root;
    while (*link && nodeOf(*link)->priority >= pageNode->priority) link = &nodeOf(*link)->left;
    pageNode->left = nullptr;
    pageNode->right = *link;
    *link = page;
    return root;
}

// The tree at root without page, which it holds.
MHPageHeaderFixed* eraseFromTree(MHPageHeaderFixed* root, const MHPageHeaderFixed* page) {
    if (root == page) {
        PageNode* node = nodeOf(root);
        return mergeTrees(node->left, node->right);
    }
    PageNode* node = nodeOf(root);
    if (comesBefore(page, root)) {
        node->left = eraseFromTree(node->left, page);
    } else {
        node->right = eraseFromTree(node->right, page);
    }
    return root;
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
      stampCounter(0),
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
    // new rest, that place is its own: only its stamp changes (it was set
    // last), and its node, at the end of the page, stays clear of the block.
    const bool staysInPlace =
        !isNewPage && newRest >= FULL_PAGE_REST && (!page->nextPage || page->nextPage->restSize <= newRest);
    if (!isNewPage && !staysInPlace) unlinkPage(page);

    unpoisonMemory(block, size);
    APageHeader::setHeaderOfBlock(block, page);
    page->startPtr = block + size;
    page->restSize = newRest;

    if (staysInPlace) {
        nodeOf(page)->stamp = nextStamp();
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

// Puts page, whose rest is at least 32 bytes, into the list and the tree:
// before the first page with as much rest or less.
void MemoryHolderFixed::linkPage(MHPageHeaderFixed* page) {
    PageNode* node = nodeOf(page);
    unpoisonMemory(node, sizeof(PageNode));
    node->left = nullptr;
    node->right = nullptr;
    node->stamp = nextStamp();
    priorityState ^= priorityState << 13;
    priorityState ^= priorityState >> 17;
    priorityState ^= priorityState << 5;
    node->priority = priorityState;

    // The page's stamp is the newest, so the pages before it are those with
    // more rest, and the first of the others is the first page with as much
    // rest or less. A page with at least the head's rest (every new page so
    // far) goes first, down the left edge of the tree only.
    MHPageHeaderFixed* nextPage = nullptr;
    if (!pages || page->restSize >= pages->restSize) {
        nextPage = pages;
        treeRoot = insertFirstIntoTree(treeRoot, page);
    } else {
        treeRoot = insertIntoTree(treeRoot, page, &nextPage);
    }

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
}

// Takes page out of the list and the tree; its node's bytes are free page space again.
void MemoryHolderFixed::unlinkPage(MHPageHeaderFixed* page) {
    treeRoot = eraseFromTree(treeRoot, page);
    poisonMemory(nodeOf(page), sizeof(PageNode));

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

// A stamp larger than every stamp in the tree. When the counter would wrap,
// the pages are renumbered in their order first, which keeps the tree valid.
unsigned int MemoryHolderFixed::nextStamp() {
    if (stampCounter == UINT_MAX) {
        stampCounter = 0;
        for (MHPageHeaderFixed* page = lastPage; page; page = page->prevPage)
            nodeOf(page)->stamp = ++stampCounter;
    }
    return ++stampCounter;
}

}  // namespace kinemo
