#include "kinemo/id/ID.h"

#include "kinemo/id/BaseDataID.h"
#include "kinemo/id/DrawDataID.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/id/PartsDataID.h"
#include "kinemo/memory/MemoryHolderFixed.h"
#include "kinemo/memory/MemoryParam.h"

namespace kinemo {

MemoryHolderFixed* ID::memoryHolderFixedMain = nullptr;
MemoryParam* ID::memParam = nullptr;

namespace {

const unsigned int ID_PAGE_SIZE = 2048;

}  // namespace

void ID::staticInit_notForClientCall() {
    memoryHolderFixedMain =
        new (UtMemory::tmpMemoryParam) MemoryHolderFixed(LDAllocator::MAIN, "ID", ID_PAGE_SIZE);
    memParam = new (UtMemory::tmpMemoryParam) MemoryParam(memoryHolderFixedMain, nullptr);
}

void ID::staticRelease_notForClientCall() {
    releaseStoredIDs_notForClientCall();
    delete memParam;
    if (memoryHolderFixedMain != nullptr) delete memoryHolderFixedMain;
}

void ID::releaseStoredIDs_notForClientCall() {
    ParamID::releaseStored_notForClientCall();
    BaseDataID::releaseStored_notForClientCall();
    DrawDataID::releaseStored_notForClientCall();
    PartsDataID::releaseStored_notForClientCall();
}

bool ID::sameBytes(const LDString& idName, const RefString& name) {
    if (idName.length() != name.charCount) return false;
    const char* idBytes = idName.c_str();
    for (int byteIndex = name.charCount - 1; byteIndex >= 0; --byteIndex) {
        if (idBytes[byteIndex] != name.chars[byteIndex]) return false;
    }
    return true;
}

}  // namespace kinemo
