/*
 * Describes one size class: init settles how many chunks a page holds and what each of its three
 * flag words looks like when they are all taken. MHPageHeaderTmp compares its own flags with these
 * masks when it searches for a free chunk. init must therefore run before a page uses the bin.
 */
#include "kinemo/memory/MHBin.h"

#include "kinemo/memory/MHPageHeaderTmp.h"

namespace kinemo {

namespace {

const unsigned int ALL_BITS = 0xFFFFFFFFu;
const unsigned int TOP_BIT = 0x80000000u;

// The top bitCount bits of a flag word (0 ... 32).
unsigned int topBits(unsigned int bitCount) {
    if (bitCount == 0) return 0;
    // A count of 3 gives 0xE0000000. Zero is handled above because shifting a 32-bit value by 32
    // is undefined.
    return ALL_BITS << (32 - bitCount);
}

}  // namespace

MHBin::MHBin()
    : chunkSize(0),
      pageSize(0),
      chunkCount(0),
      binNo(0),
      fullMask0(0),
      fullMask1(0),
      fullMask2(0),
      fullPages(nullptr),
      pages(nullptr) {}

void MHBin::init(unsigned short binNo, unsigned int chunkSize, unsigned int pageSize) {
    this->binNo = binNo;
    this->chunkSize = chunkSize;
    this->pageSize = pageSize;

    if (chunkSize == 0) {
        chunkCount = 1;
        fullMask0 = TOP_BIT;
        fullMask1 = 0;
        fullMask2 = 0;
        return;
    }

    // The page header uses the same function, so masks and page agree. With 4096-byte pages and
    // 48-byte chunks the count is 83: two full words, then 19 top bits, 0xFFFFE000.
    unsigned int count = MHPageHeaderTmp::calcChunkCount(pageSize, chunkSize);
    chunkCount = static_cast<unsigned short>(count);
    if (count <= 32) {
        fullMask0 = topBits(count);
        fullMask1 = 0;
        fullMask2 = 0;
    } else if (count <= 64) {
        fullMask0 = ALL_BITS;
        fullMask1 = topBits(count - 32);
        fullMask2 = 0;
    } else {
        fullMask0 = ALL_BITS;
        fullMask1 = ALL_BITS;
        fullMask2 = topBits(count - 64);
    }
}

unsigned int MHBin::getChunkSize(unsigned int size) {
    if (chunkSize != 0) return chunkSize;
    return size + sizeof(void*);
}

}  // namespace kinemo
