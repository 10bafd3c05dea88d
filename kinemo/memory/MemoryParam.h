#pragma once

#include "kinemo/memory/LDAllocator.h"
#include "kinemo/memory/LDObject.h"

namespace kinemo {

class AMemoryHolder;

// Allocation context: names the holder that raw buffers allocated through it
// (UtMemory::malloc_exe) come from. It does not own its holders; whoever made
// them deletes them after the MemoryParam.
class MemoryParam : public LDObject {
public:
    // gpu may be null: GPU requests then fall back to main with a report.
    MemoryParam(AMemoryHolder* main, AMemoryHolder* gpu);
    virtual ~MemoryParam();

    // The holder for type: MAIN the main holder; GPU the GPU holder when there
    // is one. A GPU request without a GPU holder, or an unknown type, is
    // reported through UtDebug::error and answered with the main holder.
    AMemoryHolder* getMemoryHolder(LDAllocator::Type type);

    // Makes type the current type and its holder the current holder. The type
    // is recorded even when the main holder stands in for it.
    void selectAllocType(LDAllocator::Type type);

    // Does nothing: the holders and their blocks stay as they are.
    void clear();

    AMemoryHolder* getCurMemoryHolder() const { return curMemoryHolder; }
    LDAllocator::Type getCurAllocType() const { return curAllocType; }
    // Alignment in bytes passed with every allocation: the pointer size.
    int getCurAlign() const { return curAlign; }
    AMemoryHolder* getMemoryHolderMain() const { return memoryHolderMain; }
    AMemoryHolder* getMemoryHolderGPU() const { return memoryHolderGPU; }

private:
    AMemoryHolder* curMemoryHolder;   // where allocations go now; not owned
    LDAllocator::Type curAllocType;   // type last selected; MAIN at first
    int curAlign;                     // bytes; sizeof(void*), never changed
    AMemoryHolder* memoryHolderMain;  // holder for MAIN; not owned
    AMemoryHolder* memoryHolderGPU;   // holder for GPU, or null; not owned
};

}  // namespace kinemo
