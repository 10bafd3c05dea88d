#pragma once

namespace kinemo {

class MHPageHeaderTmp;

// One size class of a MemoryHolderTmp: its pages are cut into chunks of one
// size, each chunk a back-pointer word followed by the block.
class MHBin {
public:
    // All fields zero.
    MHBin();

    // Stores the bin's number and sizes and works out the chunk count and the
    // full masks. chunkSize 0 makes the bin of large blocks (one chunk a page).
    void init(unsigned short binNo, unsigned int chunkSize, unsigned int pageSize);

    // Bytes of the chunk for a block of size: the bin's chunkSize, or size
    // plus the back-pointer word in the bin of large blocks.
    unsigned int getChunkSize(unsigned int size);

    unsigned int chunkSize;     // bytes per chunk, back-pointer word included; 0 for large blocks
    unsigned int pageSize;      // bytes requested per page; 0 for large blocks
    unsigned short chunkCount;  // chunks per page
    unsigned short binNo;       // index of the bin in its holder
    unsigned int fullMask0;     // flag words of a page whose chunks are all in use
    unsigned int fullMask1;
    unsigned int fullMask2;
    MHPageHeaderTmp* fullPages;  // pages without a free chunk, or null; owned (page memory)
    MHPageHeaderTmp* pages;      // pages with a free chunk, or null; owned (page memory)
};

}  // namespace kinemo
