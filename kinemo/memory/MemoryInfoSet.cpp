/*
 * Starts the totals, peaks and counts at zero; adding, removing and dumping have empty bodies and
 * leave them so.
 */
#include "kinemo/memory/MemoryInfoSet.h"

namespace kinemo {

MemoryInfoSet::MemoryInfoSet(const char* name)
    : setName(name),
      totalMemory(0),
      totalCount(0),
      curMemory(0),
      curCount(0),
      peakMemory(0),
      peakCount(0),
      unmanagedMemory(0),
      unmanagedCount(0),
      infoCount(0) {}

MemoryInfoSet::~MemoryInfoSet() {}

void MemoryInfoSet::addMemoryInfo(void*, MemoryParam*, unsigned int, const char*, int) {}

// Accepts a null or never added pointer, since it is not looked at.
void MemoryInfoSet::removeMemoryInfo(void*) {}

void MemoryInfoSet::dumpList(MemoryInfo*) {}

}  // namespace kinemo
