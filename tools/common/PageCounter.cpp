/*
 * Hands out malloc pages and remembers each size by address, so that freeing takes the same amount
 * off the count.
 */
#include "tools/common/PageCounter.h"

#include <cstdlib>

namespace kinemo {
namespace tools {

void* PageCounter::allocMemory(unsigned int size, Type type) {
    void* page = std::malloc(size);
    if (page == nullptr) return nullptr;
    sizes[page] = size;
    (type == GPU ? liveGpu : liveMain) += size;
    return page;
}

void PageCounter::freeMemory(void* ptr, Type type) {
    auto found = sizes.find(ptr);
    // An unknown pointer, null included, leaves the counts unchanged.
    if (found != sizes.end()) {
        (type == GPU ? liveGpu : liveMain) -= found->second;
        sizes.erase(found);
    }
    std::free(ptr);
}

}  // namespace tools
}  // namespace kinemo
