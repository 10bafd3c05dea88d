#pragma once

#include <cstddef>
#include <map>

#include "kinemo/memory/LDAllocator.h"

namespace kinemo {
namespace tools {

// Page memory for the library (Kinemo::init) from the C heap, counting the
// bytes of the pages it holds out, per kind. The tools read the difference
// before and after loading a model as the memory the loaded model holds.
class PageCounter : public LDAllocator {
public:
    void* allocMemory(unsigned int size, Type type) override;
    void freeMemory(void* ptr, Type type) override;

    // Bytes of the pages handed out and not yet given back.
    std::size_t liveBytes(Type type) const { return type == GPU ? liveGpu : liveMain; }
    std::size_t liveBytes() const { return liveMain + liveGpu; }

private:
    std::map<void*, std::size_t> sizes;  // size of every live page
    std::size_t liveMain = 0;
    std::size_t liveGpu = 0;
};

}  // namespace tools
}  // namespace kinemo
