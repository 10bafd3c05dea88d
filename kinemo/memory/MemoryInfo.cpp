/*
 * Fills a new record with its starting values; dump ignores its arguments and prints nothing.
 */
#include "kinemo/memory/MemoryInfo.h"

namespace kinemo {

MemoryInfo::MemoryInfo() : infoNo(-1), size(0), align(0), holderNo(0), lineNo(-1), fileNo(0), state(0) {}

void MemoryInfo::dump(const char*, unsigned int, unsigned int) {}

}  // namespace kinemo
