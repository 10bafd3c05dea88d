#pragma once

namespace kinemo {

// Source of all page memory of the library. A host derives from it and hands
// an instance to Kinemo::init to route every page the holders request (and the
// temporary holder object itself) through its own memory; without one the
// holders use the C heap.
class LDAllocator {
public:
    // Kind of memory a page is for. A holder keeps one type for its whole life
    // and passes it with every page request and every page it gives back.
    enum Type : int {
        MAIN = 0,  // ordinary memory
        GPU = 1,   // vertex data handed to the renderer
    };

    virtual ~LDAllocator() {}

    // Answers size bytes of the given type, or null when there are none.
    virtual void* allocMemory(unsigned int size, Type type) = 0;

    // Takes back a block that allocMemory answered with the same type.
    virtual void freeMemory(void* ptr, Type type) = 0;

    // Called once when the memory front starts, before the first request.
    virtual void init() {}

    // Called once when the memory front stops, after the last page came back.
    virtual void dispose() {}
};

}  // namespace kinemo
