#pragma once

#include <cstddef>

namespace kinemo {

// Root class of objects that must exist before any holder does (the
// temporary holder itself). Its operators bypass the holders and take memory
// straight from the allocator (UtMemory::allocator_malloc, type MAIN).
// Every operator new may answer null; the constructor is then skipped.
class LDUnmanagedObject {
public:
    LDUnmanagedObject() {}
    virtual ~LDUnmanagedObject() {}

    static void* operator new(std::size_t size) noexcept;
    // As operator new(size); file and line are not used.
    static void* operator new(std::size_t size, const char* file, int line) noexcept;
    static void* operator new[](std::size_t size) noexcept;
    // Placement: answers ptr.
    static void* operator new(std::size_t size, void* ptr) noexcept;

    // These give the memory back to the allocator (UtMemory::allocator_free, type MAIN).
    static void operator delete(void* ptr);
    static void operator delete(void* ptr, const char* file, int line);
    static void operator delete[](void* ptr);
    // Placement: does nothing.
    static void operator delete(void* ptr, void* place);
};

}  // namespace kinemo
