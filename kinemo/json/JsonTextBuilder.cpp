/*
 * Collects bytes in one growing buffer and finally hands that buffer to a string. append has
 * reserve make room, then copies the piece behind the bytes in use. takeString gives the buffer
 * away and resets the sizes, but growthFailed stays set, so a builder that once failed ignores
 * later pieces.
 */
#include "kinemo/json/JsonTextBuilder.h"

#include <climits>
#include <cstring>

#include "kinemo/memory/UtMemory.h"

namespace kinemo {

namespace {

// Size of the first buffer, in bytes.
const int FIRST_CAPACITY = 32;

}  // namespace

JsonTextBuilder::JsonTextBuilder() : bytes(nullptr), byteCount(0), capacity(0), growthFailed(false) {}

JsonTextBuilder::~JsonTextBuilder() {
    UtMemory::free_exe(bytes);
}

bool JsonTextBuilder::reserve(int needed) {
    if (needed < INT_MAX && needed + 1 <= capacity) return true;
    if (needed >= INT_MAX) return false;
    int grown = capacity < FIRST_CAPACITY ? FIRST_CAPACITY : capacity;
    while (grown < needed + 1) {
        // With capacity 32 and needed 70 the size goes 32, 64, 128. Past INT_MAX / 2 it becomes
        // INT_MAX, since doubling would overflow.
        grown = grown <= INT_MAX / 2 ? grown * 2 : INT_MAX;
    }
    char* larger = static_cast<char*>(UtMemory::malloc_exe(nullptr, static_cast<unsigned int>(grown)));
    if (larger == nullptr) return false;
    if (byteCount > 0) std::memcpy(larger, bytes, static_cast<size_t>(byteCount));
    UtMemory::free_exe(bytes);
    bytes = larger;
    capacity = grown;
    return true;
}

void JsonTextBuilder::append(const char* piece, int count) {
    if (count <= 0 || growthFailed) return;
    // Subtracting on the left side's limit avoids overflow in byteCount + count and leaves a byte
    // for the zero.
    if (count > INT_MAX - 1 - byteCount || !reserve(byteCount + count)) {
        growthFailed = true;
        return;
    }
    std::memcpy(bytes + byteCount, piece, static_cast<size_t>(count));
    byteCount += count;
}

LDString JsonTextBuilder::takeString() {
    if (bytes == nullptr) return LDString("", 0, nullptr);
    // The string writes its terminating zero at bytes[byteCount]: reserve kept room for it.
    char* taken = bytes;
    const int takenCount = byteCount;
    bytes = nullptr;
    byteCount = 0;
    capacity = 0;
    return LDString(taken, takenCount, true, nullptr);
}

}  // namespace kinemo
