#pragma once

namespace kinemo {

class MemoryInfo;
class MemoryParam;

// Set of tracked allocations, reserved for a debug build that tracks
// allocations. In this build every operation is empty and nothing calls them.
class MemoryInfoSet {
public:
    // Keeps name (not copied) and zeroes the counters.
    explicit MemoryInfoSet(const char* name);
    ~MemoryInfoSet();

    void addMemoryInfo(void* ptr, MemoryParam* owner, unsigned int size, const char* file, int line);
    void removeMemoryInfo(void* ptr);
    void dumpList(MemoryInfo* info);

    const char* setName;  // name of the set; not owned
    int totalMemory;      // bytes ever allocated
    int totalCount;       // blocks ever allocated
    int curMemory;        // bytes in use
    int curCount;         // blocks in use
    int peakMemory;       // most bytes in use at once
    int peakCount;        // most blocks in use at once
    int unmanagedMemory;  // bytes taken straight from the allocator
    int unmanagedCount;   // blocks taken straight from the allocator
    int infoCount;        // records in the set
};

}  // namespace kinemo
