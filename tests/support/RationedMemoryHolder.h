#pragma once

#include "kinemo/memory/AMemoryHolder.h"
#include "kinemo/memory/MemoryParam.h"
#include "kinemo/memory/UtMemory.h"

namespace kinemo {
namespace test {

// A holder that serves a fixed number of blocks and then answers null, to show
// what code does when memory runs out. The blocks it serves come from the
// temporary holder, so UtMemory::free_exe gives them back there. Needs the
// library running.
class RationedMemoryHolder : public kinemo::AMemoryHolder {
public:
    explicit RationedMemoryHolder(int blocksLeft) : blocksLeft(blocksLeft) {}

    void* malloc_exe(unsigned int size, int align) override {
        if (blocksLeft == 0) return nullptr;
        --blocksLeft;
        return kinemo::UtMemory::tmpMemoryParam->getCurMemoryHolder()->malloc_exe(size, align);
    }
    void free_exe(kinemo::APageHeader*, void*) override {}
    void clear() override {}

    // Blocks still to be served; 0 means every request fails.
    int blocksLeft;
};

// A MemoryParam over a RationedMemoryHolder, both owned by this object.
class RationedMemory {
public:
    explicit RationedMemory(int blocksLeft) : holder(blocksLeft), param(&holder, nullptr) {}

    kinemo::MemoryParam* memoryParam() { return &param; }
    void setBlocksLeft(int blocks) { holder.blocksLeft = blocks; }

private:
    RationedMemoryHolder holder;
    kinemo::MemoryParam param;
};

}  // namespace test
}  // namespace kinemo
