#pragma once

#include "kinemo/memory/MemoryHolderTmp.h"
#include "kinemo/memory/UtMemory.h"

namespace kinemo {
namespace test {

// Number of blocks handed out by the process-wide temporary holder: every
// object's own block, and the buffers of the temporary memory. A load that
// leaks anything leaves this higher than it found it (identifiers interned for
// the first time stay until Kinemo::dispose, so compare a repeated load).
inline int tmpBlocksInUse() {
    return UtMemory::tmpMemoryHolderImpl->getBlocksInUse();
}

}  // namespace test
}  // namespace kinemo
