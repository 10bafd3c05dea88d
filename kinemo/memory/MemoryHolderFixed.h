#pragma once

#include "kinemo/memory/AMemoryHolder.h"
#include "kinemo/memory/LDAllocator.h"

namespace kinemo {

class MHPageHeaderFixed;

// Holder for buffers that live as long as their owner: blocks are cut from
// large pages one after the other, a single freed block is never reused, and
// all pages go back at once in clear() or the destructor.
class MemoryHolderFixed : public AMemoryHolder {
public:
    // holderName is kept as a pointer, not copied. holderPageSize is the
    // smallest page the holder requests, in bytes.
    MemoryHolderFixed(LDAllocator::Type allocType, const char* holderName, unsigned int holderPageSize);
    // Gives every page back (clear()).
    ~MemoryHolderFixed() override;

    // A block of size bytes at a multiple of align (raised to the pointer
    // size when smaller), or null when no page can be had. Not cleared.
    void* malloc_exe(unsigned int size, int align) override;
    // Does nothing: the block stays valid until clear().
    void free_exe(APageHeader* header, void* ptr) override;
    // Gives every page of both lists back to the allocator.
    void clear() override;
    // Reports every page whose end and size disagree.
    void healthCheck() override;

    // For each page along the list: "PageHeader is corrupted!" and the
    // debugger hook when its end address and size disagree.
    void checkPages(MHPageHeaderFixed* page);
    // Prints one line per page along the list.
    void dumpPages(MHPageHeaderFixed* page);

    // Pages that still have room, largest rest first; null when none.
    MHPageHeaderFixed* getPages() const { return pages; }
    // Pages no longer allocated from; null when none.
    MHPageHeaderFixed* getFullPages() const { return fullPages; }
    LDAllocator::Type getAllocType() const { return allocType; }
    const char* getHolderName() const { return holderName; }
    int getHolderNo() const { return holderNo; }
    unsigned int getHolderPageSize() const { return holderPageSize; }

    // Page size for owners without a size of their own, in bytes.
    static unsigned int defaultPageSize;

private:
    char* getAvailablePtr(MHPageHeaderFixed* page, unsigned int size, int align);
    MHPageHeaderFixed* createNewPage(unsigned int size, int align, char** wordPtr);
    void clear_exe(MHPageHeaderFixed* page);
    MHPageHeaderFixed* choosePage(unsigned int size, int align, char** wordPtr, bool* isNewPage);

    // The pages of one rest follow each other in the list, newest first: a
    // run. The runs are also kept in a search tree ordered like the list, so
    // that a block finds its page, and a page its new place, in logarithmic
    // time in the number of different rests, however many pages there are.
    // The first page of each run holds the run's node in the last bytes of
    // its free space, which every page of the list has (its rest is at least
    // 32 bytes); nothing else is allocated.
    void linkPage(MHPageHeaderFixed* page);
    void unlinkPage(MHPageHeaderFixed* page);
    void joinRun(MHPageHeaderFixed* page);
    void leaveRun(MHPageHeaderFixed* page);
    MHPageHeaderFixed* firstPageWithRestBelow(unsigned long long restLimit) const;

    MHPageHeaderFixed* pages;      // head of the pages with room; owned (page memory)
    MHPageHeaderFixed* fullPages;  // head of the full pages; owned (page memory)
    LDAllocator::Type allocType;   // type of every page request
    const char* holderName;        // the owner's name for the holder; not owned
    int holderNo;                  // serial number of the holder
    unsigned int holderPageSize;   // smallest page requested, in bytes
    MHPageHeaderFixed* lastPage;   // tail of the pages with room, or null; owned (page memory)
    MHPageHeaderFixed* treeRoot;   // root of the search tree, or null; a page of the list
    unsigned int priorityState;    // state of the generator of the tree's balancing priorities

    static int holderAmount;  // fixed holders made so far in the process
};

}  // namespace kinemo
