/*
 * Builds the process-wide holders in a fixed order and routes raw buffer requests to them. The
 * temporary holder comes first, because the socket, both MemoryParams and the static holder all
 * live in its blocks; release therefore deletes it after them. Allocation goes from a MemoryParam
 * to its current holder, while freeing needs only the address, from which the page header is
 * found.
 */
#include "kinemo/memory/UtMemory.h"

#include <cstdlib>

#include "kinemo/memory/APageHeader.h"
#include "kinemo/memory/MemoryHolderFixed.h"
#include "kinemo/memory/MemoryHolderSocket.h"
#include "kinemo/memory/MemoryHolderTmp.h"
#include "kinemo/memory/MemoryParam.h"

namespace kinemo {

LDAllocator* UtMemory::allocator = nullptr;
MemoryHolderTmp* UtMemory::tmpMemoryHolderImpl = nullptr;
MemoryHolderSocket* UtMemory::tmpMemoryHolder = nullptr;
MemoryParam* UtMemory::tmpMemoryParam = nullptr;
MemoryHolderFixed* UtMemory::staticMemoryHolder = nullptr;
MemoryParam* UtMemory::staticMemoryParam = nullptr;

namespace {

const int WORD_ALIGN = static_cast<int>(sizeof(void*));
const unsigned int STATIC_PAGE_SIZE = 4096;

// Destroys an object that lives in a block of the temporary holder without
// going through its operator delete, and gives the block back.
template <class T>
void destroyInTmpHolder(T* object) {
    object->~T();
    // Needs tmpMemoryHolderImpl still alive, so release calls this before deleting that holder.
    // The destructor leaves the address itself valid for the header look-up.
    UtMemory::tmpMemoryHolderImpl->free_exe(APageHeader::getHeaderOfBlock(object), object);
}

}  // namespace

void UtMemory::staticInit_notForClientCall(LDAllocator* allocator) {
    // The allocator is initialized before it is published, because the first holder may already
    // ask it for a page.
    if (allocator) allocator->init();
    UtMemory::allocator = allocator;

    // Cleared first so that an early return below leaves null, not an old pointer, for whatever
    // was not built.
    tmpMemoryHolderImpl = nullptr;
    tmpMemoryHolder = nullptr;
    tmpMemoryParam = nullptr;
    staticMemoryHolder = nullptr;
    staticMemoryParam = nullptr;

    // Each step needs the one before; when the allocator gives nothing the
    // front stays partly built and every allocation through it answers null.
    tmpMemoryHolderImpl = new MemoryHolderTmp(LDAllocator::MAIN, "global-tmp");
    if (!tmpMemoryHolderImpl) return;

    void* socketBlock = tmpMemoryHolderImpl->malloc_exe(sizeof(MemoryHolderSocket), WORD_ALIGN);
    if (!socketBlock) return;
    tmpMemoryHolder = new (socketBlock) MemoryHolderSocket(tmpMemoryHolderImpl);

    void* tmpParamBlock = tmpMemoryHolderImpl->malloc_exe(sizeof(MemoryParam), WORD_ALIGN);
    if (!tmpParamBlock) return;
    tmpMemoryParam = new (tmpParamBlock) MemoryParam(tmpMemoryHolder, nullptr);

    staticMemoryHolder =
        new (tmpMemoryParam) MemoryHolderFixed(LDAllocator::MAIN, "global-static", STATIC_PAGE_SIZE);
    if (!staticMemoryHolder) return;
    staticMemoryParam = new (tmpMemoryParam) MemoryParam(staticMemoryHolder, nullptr);
}

void UtMemory::staticRelease_notForClientCall() {
    // The static MemoryParam goes before the holder it points to, and both go before the temporary
    // holder their blocks came from. The allocator is disposed last, since the deleted holders
    // give their pages back through it.
    if (staticMemoryParam) delete staticMemoryParam;
    if (tmpMemoryParam) destroyInTmpHolder(tmpMemoryParam);
    if (staticMemoryHolder) delete staticMemoryHolder;
    if (tmpMemoryHolder) destroyInTmpHolder(tmpMemoryHolder);
    if (tmpMemoryHolderImpl) delete tmpMemoryHolderImpl;
    if (allocator) allocator->dispose();

    // Nothing may allocate between a release and the next init; null pointers
    // make such a call answer null instead of touching freed memory.
    staticMemoryParam = nullptr;
    tmpMemoryParam = nullptr;
    staticMemoryHolder = nullptr;
    tmpMemoryHolder = nullptr;
    tmpMemoryHolderImpl = nullptr;
    allocator = nullptr;
}

void* UtMemory::allocator_malloc(unsigned int size, LDAllocator::Type type) {
    if (allocator) return allocator->allocMemory(size, type);
    return std::malloc(size);
}

void UtMemory::allocator_free(void* ptr, LDAllocator::Type type) {
    // Must take the same branch as the allocation did, so allocator may not change while pages are
    // out.
    if (allocator) {
        allocator->freeMemory(ptr, type);
        return;
    }
    std::free(ptr);
}

void* UtMemory::malloc_exe(MemoryParam* memParam, unsigned int size) {
    MemoryParam* context = memParam ? memParam : tmpMemoryParam;
    if (!context) return nullptr;
    AMemoryHolder* holder = context->getCurMemoryHolder();
    if (!holder) return nullptr;
    return holder->malloc_exe(size, context->getCurAlign());
}

void* UtMemory::malloc_debug(MemoryParam* memParam, unsigned int size, const char*, int) {
    return malloc_exe(memParam, size);
}

void UtMemory::free_exe(void* ptr) {
    if (!ptr) return;
    // ptr must be the exact address a holder handed out: an address inside a block, or one from
    // the C heap, has no valid way back to a page header.
    APageHeader* header = APageHeader::getHeaderOfBlock(ptr);
    header->free_exe(ptr);
}

void UtMemory::free_debug(void* ptr, const char*, int) {
    free_exe(ptr);
}

void UtMemory::placementNew_debug(void*, const char*, int) {}

}  // namespace kinemo
