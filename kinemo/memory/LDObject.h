#pragma once

#include <cstddef>

namespace kinemo {

class MemoryParam;

// Root class of the library's managed objects. Objects are created with
// new-with-MemoryParam:  new (memParam) Foo(args). Whatever MemoryParam is
// named, the object's own block comes from the temporary memory
// (UtMemory::tmpMemoryParam), so objects are freed one by one and their
// blocks reused; the MemoryParam only matters for the buffers the object
// allocates itself. Every operator new may answer null (no memory, or the
// memory front not started); the constructor is then skipped.
class LDObject {
public:
    LDObject() {}
    virtual ~LDObject() {}

    // Block from the temporary memory.
    static void* operator new(std::size_t size) noexcept;
    // Block from the temporary memory; memParam is not used.
    static void* operator new(std::size_t size, MemoryParam* memParam) noexcept;
    // Block from memParam (null: the temporary memory); file and line are not used.
    static void* operator new(std::size_t size, MemoryParam* memParam, const char* file, int line) noexcept;
    // As operator new(size).
    static void* operator new[](std::size_t size) noexcept;
    // Placement: answers ptr.
    static void* operator new(std::size_t size, void* ptr) noexcept;

    // All of these give the block back by its address (UtMemory::free_exe).
    static void operator delete(void* ptr);
    static void operator delete(void* ptr, MemoryParam* memParam);
    static void operator delete(void* ptr, MemoryParam* memParam, const char* file, int line);
    static void operator delete[](void* ptr);
    // Placement: does nothing.
    static void operator delete(void* ptr, void* place);
};

}  // namespace kinemo
