#pragma once

#include "kinemo/memory/MHBin.h"
#include "kinemo/memory/MHPageHeaderTmp.h"
#include "kinemo/memory/MemoryHolderTmp.h"
#include "kinemo/memory/UtMemory.h"

namespace kinemo {
namespace test {

// Number of blocks handed out by the process-wide temporary holder: every
// object's own block, and the buffers of the temporary memory. A load that
// leaks anything leaves this higher than it found it (identifiers interned for
// the first time stay until Kinemo::dispose, so compare a repeated load).
inline int tmpBlocksInUse() {
    int blocks = 0;
    for (int binIndex = 0; binIndex < MemoryHolderTmp::BIN_COUNT; ++binIndex) {
        MHBin* bin = UtMemory::tmpMemoryHolderImpl->getBin(binIndex);
        for (MHPageHeaderTmp* list : {bin->pages, bin->fullPages}) {
            for (MHPageHeaderTmp* page = list; page != nullptr; page = page->nextPage) {
                blocks += binIndex == MemoryHolderTmp::LARGE_BIN ? 1 : page->chunkCount - page->freeCount;
            }
        }
    }
    return blocks;
}

}  // namespace test
}  // namespace kinemo
