/*
 * Resolves an allocation type to one of two borrowed holders and remembers the last selection, so
 * buffer requests read a ready holder pointer instead of deciding anew.
 */
#include "kinemo/memory/MemoryParam.h"

#include "kinemo/util/UtDebug.h"

namespace kinemo {

MemoryParam::MemoryParam(AMemoryHolder* main, AMemoryHolder* gpu)
    : curMemoryHolder(nullptr),
      curAllocType(LDAllocator::MAIN),
      curAlign(static_cast<int>(sizeof(void*))),
      memoryHolderMain(main),
      memoryHolderGPU(gpu) {
    // Resolved in the body, not in the initializer list: getMemoryHolder reads memoryHolderMain
    // and memoryHolderGPU, which are declared, and so initialized, after curMemoryHolder.
    curMemoryHolder = getMemoryHolder(LDAllocator::MAIN);
}

MemoryParam::~MemoryParam() {
    clear();
}

AMemoryHolder* MemoryParam::getMemoryHolder(LDAllocator::Type type) {
    switch (type) {
        case LDAllocator::MAIN:
            return memoryHolderMain;
        case LDAllocator::GPU:
            if (memoryHolderGPU) return memoryHolderGPU;
            UtDebug::error("memoryHolderGPU is NULL , but selected :: %d @MemoryParam#getMemoryHolder()",
                           static_cast<int>(type));
            return memoryHolderMain;
        default:
            UtDebug::error("alloc type not implmented :: %d @MemoryParam#getMemoryHolder()",
                           static_cast<int>(type));
            return memoryHolderMain;
    }
}

void MemoryParam::selectAllocType(LDAllocator::Type type) {
    // After a GPU request without a GPU holder, this says GPU while curMemoryHolder is the main
    // one.
    curAllocType = type;
    curMemoryHolder = getMemoryHolder(type);
}

void MemoryParam::clear() {}

}  // namespace kinemo
