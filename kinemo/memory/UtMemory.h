#pragma once

#include "kinemo/memory/LDAllocator.h"

namespace kinemo {

class MemoryHolderFixed;
class MemoryHolderSocket;
class MemoryHolderTmp;
class MemoryParam;

// The memory front: starts and stops the two process-wide holders, gets page
// memory from the host's allocator (or the C heap), and allocates and frees
// raw buffers. All operations and data are static.
class UtMemory {
public:
    // Remembers allocator (null: the C heap), calls its init() and builds the
    // temporary holder "global-tmp" and the static holder "global-static"
    // with their MemoryParams. Called by Kinemo::init.
    static void staticInit_notForClientCall(LDAllocator* allocator);

    // Takes the holders down in reverse order, gives all their pages back and
    // calls the allocator's dispose() last. Called by Kinemo::dispose. The
    // process-wide pointers are null afterwards.
    static void staticRelease_notForClientCall();

    // Page memory: the allocator's allocMemory, or malloc without one.
    static void* allocator_malloc(unsigned int size, LDAllocator::Type type);
    // Gives page memory back: the allocator's freeMemory, or free without one.
    static void allocator_free(void* ptr, LDAllocator::Type type);

    // A raw buffer of size bytes from memParam's current holder (null means
    // tmpMemoryParam), aligned to its curAlign. Null when there is no memory
    // or the front is not started.
    static void* malloc_exe(MemoryParam* memParam, unsigned int size);
    // As malloc_exe; file and line are not used.
    static void* malloc_debug(MemoryParam* memParam, unsigned int size, const char* file, int line);

    // Gives back a block of any holder by its address; null does nothing.
    static void free_exe(void* ptr);
    // As free_exe; file and line are not used.
    static void free_debug(void* ptr, const char* file, int line);

    // Does nothing.
    static void placementNew_debug(void* ptr, const char* file, int line);

    // Page source given to static init; null means the C heap. Not owned.
    static LDAllocator* allocator;
    // The process-wide temporary holder "global-tmp"; owned, from the allocator.
    static MemoryHolderTmp* tmpMemoryHolderImpl;
    // Adapter over tmpMemoryHolderImpl; owned, in a block of it.
    static MemoryHolderSocket* tmpMemoryHolder;
    // Context of the temporary memory, used wherever a null MemoryParam is
    // passed; owned, in a block of tmpMemoryHolderImpl.
    static MemoryParam* tmpMemoryParam;
    // The process-wide static holder "global-static" (4096-byte pages); owned.
    static MemoryHolderFixed* staticMemoryHolder;
    // Context of the static memory, for what lives until dispose; owned.
    static MemoryParam* staticMemoryParam;
};

}  // namespace kinemo
