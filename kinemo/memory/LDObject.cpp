#include "kinemo/memory/LDObject.h"

#include <climits>

#include "kinemo/memory/UtMemory.h"

namespace kinemo {

namespace {

// A block for an object of size bytes from memParam (null: the temporary
// memory); null when the size does not fit the holders' 32-bit sizes.
void* allocateObjectBlock(MemoryParam* memParam, std::size_t size) {
    if (size > UINT_MAX) return nullptr;
    return UtMemory::malloc_exe(memParam, static_cast<unsigned int>(size));
}

}  // namespace

void* LDObject::operator new(std::size_t size) noexcept {
    return allocateObjectBlock(nullptr, size);
}

void* LDObject::operator new(std::size_t size, MemoryParam*) noexcept {
    return allocateObjectBlock(nullptr, size);
}

void* LDObject::operator new(std::size_t size, MemoryParam* memParam, const char*, int) noexcept {
    return allocateObjectBlock(memParam, size);
}

void* LDObject::operator new[](std::size_t size) noexcept {
    return allocateObjectBlock(nullptr, size);
}

void* LDObject::operator new(std::size_t, void* ptr) noexcept {
    return ptr;
}

void LDObject::operator delete(void* ptr) {
    UtMemory::free_exe(ptr);
}

void LDObject::operator delete(void* ptr, MemoryParam*) {
    UtMemory::free_exe(ptr);
}

void LDObject::operator delete(void* ptr, MemoryParam*, const char*, int) {
    UtMemory::free_exe(ptr);
}

void LDObject::operator delete[](void* ptr) {
    UtMemory::free_exe(ptr);
}

void LDObject::operator delete(void*, void*) {}

}  // namespace kinemo
