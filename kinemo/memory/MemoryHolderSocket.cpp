/*
 * Keeps no pages or counts here, so a null from malloc_exe is the target holder's own answer.
 */
#include "kinemo/memory/MemoryHolderSocket.h"

#include "kinemo/memory/MemoryHolderTmp.h"

namespace kinemo {

MemoryHolderSocket::MemoryHolderSocket(MemoryHolderTmp* targetHolder) : targetHolder(targetHolder) {}

MemoryHolderSocket::~MemoryHolderSocket() {}

void* MemoryHolderSocket::malloc_exe(unsigned int size, int align) {
    return targetHolder->malloc_exe(size, align);
}

void MemoryHolderSocket::free_exe(APageHeader* header, void* ptr) {
    targetHolder->free_exe(header, ptr);
}

// Empties the target itself, so blocks taken from it directly become invalid too.
void MemoryHolderSocket::clear() {
    targetHolder->clear();
}

}  // namespace kinemo
