/*
 * Tracks the used chunks of one page in three flag words and a free counter, and converts between
 * chunk indexes and block addresses. Taking a chunk sets its bit and lowers the counter in one
 * call, after which getPtr gives the block. Giving a block back goes through the holder, which
 * receives this header along with the pointer.
 */
#include "kinemo/memory/MHPageHeaderTmp.h"

#include "kinemo/memory/MHBin.h"
#include "kinemo/memory/MemoryHolderTmp.h"

namespace kinemo {

namespace {

// Bytes at the start of every page reserved for its header.
const unsigned int PAGE_HEADER_RESERVE = 64;
// Header plus the slack lost when the page start is rounded up to 32.
const unsigned int PAGE_OVERHEAD = 96;
// Three flag words of 32 bits.
const unsigned int MAX_CHUNK_COUNT = 96;
const unsigned int TOP_BIT = 0x80000000u;

// The first block starts at byte 64, so its back-pointer word takes the last pointer-sized slot of
// the reserve; a larger header would be overwritten by it.
static_assert(sizeof(MHPageHeaderTmp) <= PAGE_HEADER_RESERVE - sizeof(void*),
              "the page header must fit before the first back-pointer word");

}  // namespace

// Rounding up to 32 moves the page by at most 31 bytes, so alignOffset fits in one byte; bin
// numbers must stay below 256 for the same reason.
MHPageHeaderTmp::MHPageHeaderTmp(MemoryHolderTmp* holder, MHBin* bin, unsigned int pageSize,
                                 unsigned int chunkSize, unsigned int alignOffset)
    : holder(holder),
      flags0(0),
      flags1(0),
      flags2(0),
      freeCount(0),
      chunkCount(0),
      chunkSize(chunkSize),
      pageSize(pageSize),
      nextPage(nullptr),
      alignOffset(static_cast<unsigned char>(alignOffset)),
      binNo(static_cast<unsigned char>(bin->binNo)) {
    chunkCount = static_cast<unsigned short>(calcChunkCount(pageSize, chunkSize));
    freeCount = chunkCount;
}

void MHPageHeaderTmp::free_exe(void* ptr) {
    holder->free_exe(this, ptr);
}

unsigned int MHPageHeaderTmp::calcChunkCount(unsigned int pageSize, unsigned int chunkSize) {
    if (chunkSize == 0) return 1;
    // Keeps the unsigned subtraction below from wrapping to a huge count for a tiny page.
    if (pageSize < PAGE_OVERHEAD) return 0;
    unsigned int count = (pageSize - PAGE_OVERHEAD) / chunkSize;
    return count < MAX_CHUNK_COUNT ? count : MAX_CHUNK_COUNT;
}

int MHPageHeaderTmp::getFirstEmptyIndexAndSetFlag(MHBin* bin) {
    if (freeCount == 0) return -1;

    unsigned int* flagWords[3] = {&flags0, &flags1, &flags2};
    const unsigned int fullMasks[3] = {bin->fullMask0, bin->fullMask1, bin->fullMask2};
    for (int wordIndex = 0; wordIndex < 3; ++wordIndex) {
        unsigned int flagWord = *flagWords[wordIndex];
        // A word without chunks has mask 0 and is skipped here as full. The test against ~0u
        // matters because __builtin_clz is undefined for 0.
        if (flagWord == fullMasks[wordIndex] || flagWord == ~0u) continue;
        // The first clear bit from the top.
        int bitFromTop = __builtin_clz(~flagWord);
        // With the top two bits of the second word set, bitFromTop is 2 and the index 34.
        int index = wordIndex * 32 + bitFromTop;
        // A clear bit past the page's chunks means the flags are damaged.
        if (index >= chunkCount) return -1;
        *flagWords[wordIndex] = flagWord | (TOP_BIT >> bitFromTop);
        --freeCount;
        return index;
    }
    return -1;
}

char* MHPageHeaderTmp::getPtr(int index) {
    return reinterpret_cast<char*>(this) + PAGE_HEADER_RESERVE + static_cast<unsigned int>(index) * chunkSize;
}

char* MHPageHeaderTmp::getAllocHeaderPtr(int index) {
    return getPtr(index) - sizeof(void*);
}

int MHPageHeaderTmp::getIndexOfPtr(void* ptr) {
    if (chunkSize == 0) return 0;
    char* firstBlock = reinterpret_cast<char*>(this) + PAGE_HEADER_RESERVE;
    // The division undoes getPtr: with 48-byte chunks, a block 96 bytes past the first has index
    // 2.
    return static_cast<int>((static_cast<char*>(ptr) - firstBlock) / chunkSize);
}

// Changes only the bit; freeCount stays as it is, so the caller has to keep the two in step.
void MHPageHeaderTmp::setFlag(int index, bool used) {
    if (index < 0 || index >= static_cast<int>(MAX_CHUNK_COUNT)) return;
    unsigned int* flagWords[3] = {&flags0, &flags1, &flags2};
    unsigned int bit = TOP_BIT >> (index % 32);
    unsigned int* flagWord = flagWords[index / 32];
    if (used) {
        *flagWord |= bit;
    } else {
        *flagWord &= ~bit;
    }
}

bool MHPageHeaderTmp::getFlag(int index) {
    if (index < 0 || index >= static_cast<int>(MAX_CHUNK_COUNT)) return false;
    const unsigned int flagWords[3] = {flags0, flags1, flags2};
    return (flagWords[index / 32] & (TOP_BIT >> (index % 32))) != 0;
}

}  // namespace kinemo
