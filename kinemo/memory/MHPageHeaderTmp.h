#pragma once

#include "kinemo/memory/APageHeader.h"

namespace kinemo {

class MHBin;
class MemoryHolderTmp;

// Header at the start of every page of a MemoryHolderTmp. The page starts at
// the allocator's address rounded up to 32; the first 64 bytes are reserved
// for this header. Chunk i holds its back-pointer word right before its block
// at page + 64 + i * chunkSize.
class MHPageHeaderTmp : public APageHeader {
public:
    // A page with all chunks free. alignOffset is the page's distance from the
    // address the allocator gave.
    MHPageHeaderTmp(MemoryHolderTmp* holder, MHBin* bin, unsigned int pageSize, unsigned int chunkSize,
                    unsigned int alignOffset);

    // Gives a block of this page back to its holder.
    void free_exe(void* ptr) override;

    // Chunks a page of pageSize bytes holds: 64 bytes of header and 32 of
    // rounding slack go off first.
    static unsigned int calcChunkCount(unsigned int pageSize, unsigned int chunkSize);

    // Marks the first free chunk used and answers its index; -1 when none is free.
    int getFirstEmptyIndexAndSetFlag(MHBin* bin);
    // Address of the block of chunk index.
    char* getPtr(int index);
    // Address of the back-pointer word of chunk index.
    char* getAllocHeaderPtr(int index);
    // Chunk index of a block of this page (0 when chunkSize is 0).
    int getIndexOfPtr(void* ptr);
    void setFlag(int index, bool used);
    bool getFlag(int index);

    MemoryHolderTmp* holder;  // holder the page belongs to; not owned
    unsigned int flags0;      // used-chunk bits, chunk i at bit 31 - i % 32 of word i / 32
    unsigned int flags1;
    unsigned int flags2;
    unsigned short freeCount;   // chunks not in use
    unsigned short chunkCount;  // chunks in the page
    unsigned int chunkSize;     // bytes per chunk in this page
    unsigned int pageSize;      // bytes of the page as requested
    MHPageHeaderTmp* nextPage;  // next page in its bin's list, or null; not owned
    unsigned char alignOffset;  // bytes from the allocator's address to the page start
    unsigned char binNo;        // the page's bin
};

}  // namespace kinemo
