/*
 * Manages the memory behind interned names and the hash index that finds them.
 * staticInit_notForClientCall must run before the first identifier is built, as names are copied
 * through memParam. A lookup hashes the name, walks one bucket from its latest position, rejects
 * candidates by hash and short-name key, and appends what it creates to list and index alike. Both
 * must keep equal lengths, which covers checks; an index that falls behind is rebuilt.
 */
#include "kinemo/id/ID.h"

#include <cstring>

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

// Buckets of a new name index; a power of two, doubled whenever half are used.
const int INITIAL_BUCKET_COUNT = 64;

const unsigned int FNV_OFFSET_BASIS = 2166136261u;
const unsigned int FNV_PRIME = 16777619u;

}  // namespace

void ID::staticInit_notForClientCall() {
    memoryHolderFixedMain =
        new (UtMemory::tmpMemoryParam) MemoryHolderFixed(LDAllocator::MAIN, "ID", ID_PAGE_SIZE);
    memParam = new (UtMemory::tmpMemoryParam) MemoryParam(memoryHolderFixedMain, nullptr);
}

// The identifiers go first, since the bytes of their names live in the holder, and memParam goes
// before the holder it allocates from.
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
    // Walks from the end, where names with a common prefix differ, so a mismatch shows early.
    for (int byteIndex = name.charCount - 1; byteIndex >= 0; --byteIndex) {
        if (idBytes[byteIndex] != name.chars[byteIndex]) return false;
    }
    return true;
}

int ID::sameAsKey(const NameIndex::NameKey& key, const RefString& name) {
    if (key.length > NameIndex::NameKey::HEAD_BYTES) return -1;
    if (key.length != name.charCount) return 0;
    // Answers before memcmp, so chars is not read for an empty name.
    if (name.charCount == 0) return 1;
    return std::memcmp(key.head, name.chars, static_cast<std::size_t>(name.charCount)) == 0 ? 1 : 0;
}

unsigned int ID::hashBytes(const char* bytes, int count) {
    unsigned int hash = FNV_OFFSET_BASIS;
    for (int byteIndex = 0; byteIndex < count; ++byteIndex) {
        // The unsigned cast keeps bytes above 127 from being sign-extended into the upper bits of
        // the hash.
        hash ^= static_cast<unsigned char>(bytes[byteIndex]);
        hash *= FNV_PRIME;
    }
    return hash;
}

unsigned int ID::hashOf(const char* name) {
    if (name == nullptr) name = "";
    return hashBytes(name, static_cast<int>(std::strlen(name)));
}

bool ID::NameIndex::start() {
    release();
    MemoryParam* memory = UtMemory::staticMemoryParam;
    bucketHeads = new (memory) LDVector<int>(memory, INITIAL_BUCKET_COUNT, INITIAL_BUCKET_COUNT, false);
    earlierInBucket = new (memory) LDVector<int>(memory);
    nameKeys = new (memory) LDVector<NameKey>(memory);
    if (bucketHeads == nullptr || earlierInBucket == nullptr || nameKeys == nullptr ||
        bucketHeads->size() != INITIAL_BUCKET_COUNT) {
        release();
        return false;
    }
    for (int bucket = 0; bucket < INITIAL_BUCKET_COUNT; ++bucket) (*bucketHeads)[bucket] = -1;
    return true;
}

bool ID::NameIndex::covers(int listSize) const {
    return bucketHeads != nullptr && nameKeys != nullptr && earlierInBucket != nullptr &&
           nameKeys->size() == listSize && earlierInBucket->size() == listSize;
}

// Needs a power of two as bucket count, so that size - 1 works as a mask: with 64 buckets, hash
// 200 falls in bucket 200 & 63 = 8. The index must cover its list, as null vectors are not checked
// here.
int ID::NameIndex::latest(unsigned int hash) const {
    unsigned int bucketMask = static_cast<unsigned int>(bucketHeads->size()) - 1;
    return (*bucketHeads)[static_cast<int>(hash & bucketMask)];
}

void ID::NameIndex::append(const char* bytes, int length, unsigned int hash) {
    const int position = nameKeys->size();
    NameKey key;
    key.hash = hash;
    key.length = length;
    std::memset(key.head, 0, sizeof(key.head));
    // A name longer than 20 bytes leaves head zeroed; sameAsKey sees the length and answers -1
    // without reading it.
    if (length <= NameKey::HEAD_BYTES) std::memcpy(key.head, bytes, static_cast<std::size_t>(length));
    nameKeys->push_back(key);
    earlierInBucket->push_back(-1);
    // An index missing one position would let lookup overlook a name and intern it twice; once
    // released, it fails covers and is rebuilt or bypassed.
    if (nameKeys->size() != position + 1 || earlierInBucket->size() != position + 1) {
        release();
        return;
    }

    int bucketCount = bucketHeads->size();
    // The 33rd name is the first to exceed half of 64 buckets (2 * 33 = 66) and makes them 128.
    // The stored hashes suffice, so no name is read again.
    if (2 * (position + 1) > bucketCount) {
        // Twice the buckets: index every position again, oldest first, so each
        // bucket still starts at its latest position.
        const int grownCount = 2 * bucketCount;
        bucketHeads->assign(grownCount, -1);
        if (bucketHeads->size() != grownCount) {
            release();
            return;
        }
        bucketCount = grownCount;
        for (int earlierPosition = 0; earlierPosition < position; ++earlierPosition) {
            int bucket = static_cast<int>((*nameKeys)[earlierPosition].hash & (bucketCount - 1));
            (*earlierInBucket)[earlierPosition] = (*bucketHeads)[bucket];
            (*bucketHeads)[bucket] = earlierPosition;
        }
    }
    int bucket = static_cast<int>(hash & static_cast<unsigned int>(bucketCount - 1));
    (*earlierInBucket)[position] = (*bucketHeads)[bucket];
    (*bucketHeads)[bucket] = position;
}

void ID::NameIndex::release() {
    delete bucketHeads;
    delete earlierInBucket;
    delete nameKeys;
    bucketHeads = nullptr;
    earlierInBucket = nullptr;
    nameKeys = nullptr;
}

}  // namespace kinemo
