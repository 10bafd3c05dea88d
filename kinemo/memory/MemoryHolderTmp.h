#pragma once

#include "kinemo/memory/LDAllocator.h"
#include "kinemo/memory/LDUnmanagedObject.h"
#include "kinemo/memory/MHBin.h"

namespace kinemo {

class APageHeader;
class MHPageHeaderTmp;

// Holder of the temporary memory: blocks are sorted by size into six bins,
// each cutting its pages into chunks of one size with a bitmap of used chunks,
// so a freed chunk is reused at once. Blocks too large for the biggest chunk
// get a page of their own. Allocated straight from the allocator, since it
// exists before any other holder. Operations in the order of AMemoryHolder.
class MemoryHolderTmp : public LDUnmanagedObject {
public:
    static const int BIN_COUNT = 6;
    // Index of the bin of blocks too large for a shared page.
    static const int LARGE_BIN = 5;

    // holderName is kept as a pointer, not copied.
    MemoryHolderTmp(LDAllocator::Type allocType, const char* holderName);
    // Gives every page back (clear()).
    ~MemoryHolderTmp() override;

    // A block of at least size bytes, aligned to 32; align is not used.
    // Null when no page can be had. Not cleared.
    virtual void* malloc_exe(unsigned int size, int align);
    // Takes back a block of page; an empty page may go back to the allocator.
    virtual void free_exe(APageHeader* page, void* ptr);
    // Gives every page of every bin back to the allocator.
    virtual void clear();

    // The bin that serves a block of size bytes.
    MHBin* getBinForSize(unsigned int size);
    // Bin index (0 ... BIN_COUNT - 1), or null outside that range.
    MHBin* getBin(int index);

    // Lists every bin's pages through UtDebug::print.
    void dumpPages();
    // Number of blocks handed out and not taken back, over every bin (a large
    // block counts one). Leak checks compare it before and after a piece of work.
    int getBlocksInUse();

    // True when every page's back link names the page before it in its list
    // and that list, as a walk along each list finds them.
    bool checkBackLinks_TestImpl();

    LDAllocator::Type getAllocType() const { return allocType; }
    const char* getHolderName() const { return holderName; }
    int getHolderNo() const { return holderNo; }

private:
    MHPageHeaderTmp* createNewPage(MHBin* bin, unsigned int chunkSize);
    void deletePage(MHPageHeaderTmp* page, MHBin* bin);
    MHPageHeaderTmp* getPrevPage(MHPageHeaderTmp* list, MHPageHeaderTmp* page, bool* found);
    void dumpPages_exe(MHPageHeaderTmp* list, MHBin* bin);

    void* takeChunkFromPages(MHBin* bin, unsigned int size);
    void* takeChunkFromNewPage(MHBin* bin, unsigned int chunkSize, unsigned int size);
    void* handOutChunk(MHPageHeaderTmp* page, int index, unsigned int size);
    bool shouldReturnEmptyPage(MHPageHeaderTmp* page, MHBin* bin);
    void moveFromFullToPages(MHPageHeaderTmp* page, MHBin* bin);
    void releasePage(MHPageHeaderTmp* page);
    void clearList(MHPageHeaderTmp* list);

    LDAllocator::Type allocType;  // type of every page request
    const char* holderName;       // the owner's name for the holder; not owned
    int holderNo;                 // serial number of the holder
    MHBin bins[BIN_COUNT];        // the six size classes

    static int holderAmount;  // temporary holders made so far in the process
};

}  // namespace kinemo
