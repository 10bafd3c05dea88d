/*
 * Routes new and delete past the holders straight to the allocator, always with type MAIN, so
 * memory taken here must come back through these same operators and not through a holder.
 */
#include "kinemo/memory/LDUnmanagedObject.h"

#include <climits>

#include "kinemo/memory/UtMemory.h"

namespace kinemo {

namespace {

// size bytes straight from the allocator; null when the size does not fit
// the allocator's 32-bit sizes.
void* allocateUnmanaged(std::size_t size) {
    // Without this check the cast would drop the high bits: a request for 0x100000001 bytes would
    // be served with 1 byte.
    if (size > UINT_MAX) return nullptr;
    return UtMemory::allocator_malloc(static_cast<unsigned int>(size), LDAllocator::MAIN);
}

}  // namespace

void* LDUnmanagedObject::operator new(std::size_t size) noexcept {
    return allocateUnmanaged(size);
}

void* LDUnmanagedObject::operator new(std::size_t size, const char*, int) noexcept {
    return allocateUnmanaged(size);
}

void* LDUnmanagedObject::operator new[](std::size_t size) noexcept {
    return allocateUnmanaged(size);
}

void* LDUnmanagedObject::operator new(std::size_t, void* ptr) noexcept {
    return ptr;
}

void LDUnmanagedObject::operator delete(void* ptr) {
    if (ptr) UtMemory::allocator_free(ptr, LDAllocator::MAIN);
}

// Matches the new that takes file and line; C++ calls it only when a constructor throws after that
// new.
void LDUnmanagedObject::operator delete(void* ptr, const char*, int) {
    if (ptr) UtMemory::allocator_free(ptr, LDAllocator::MAIN);
}

void LDUnmanagedObject::operator delete[](void* ptr) {
    if (ptr) UtMemory::allocator_free(ptr, LDAllocator::MAIN);
}

void LDUnmanagedObject::operator delete(void*, void*) {}

}  // namespace kinemo
