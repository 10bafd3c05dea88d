/*
 * Keeps an object's members as a list of pairs and finds them by key through an index of hashes
 * and list positions. Lookups by key and the storing of members share memberSlot: findMember first
 * brings the index up to the list and then probes it, and an unknown key is appended and indexed
 * at once. When the index gets no memory, lookups scan the list instead and still find the first
 * member with the key.
 */
#include "kinemo/json/Map.h"

#include <climits>

#include "kinemo/json/JsonTextBuilder.h"
#include "kinemo/json/NullValue.h"
#include "kinemo/memory/UtMemory.h"

namespace kinemo {

namespace {

// Smallest index, in slots.
const int FIRST_INDEX_SLOTS = 16;
// Largest index: slot counts stay powers of two that fit an int.
const int MAX_INDEX_SLOTS = 1 << 30;

}  // namespace

Map::Map(MemoryParam* memoryParam)
    : Value(memoryParam),
      members(nullptr),
      keys(nullptr),
      indexSlots(nullptr),
      indexSlotCount(0),
      indexedCount(0) {}

Map::~Map() {
    LDPair<LDString, Value*>* pairs = members.getPairs();
    for (int index = members.size() - 1; index >= 0; --index) {
        Value* value = pairs[index].second;
        // Static values such as nulls belong to others, and a slot that was looked up but never
        // filled is null.
        if (value != nullptr && !value->isStatic()) delete value;
    }
    delete keys;
    dropIndex();
}

LDString Map::toString(const LDString& nextIndent, const LDString& indent) const {
    JsonTextBuilder text;
    appendText(text, nextIndent, indent);
    return text.takeString();
}

void Map::appendText(JsonTextBuilder& text, const LDString&, const LDString& indent) const {
    const LDString childIndent = indent + "\t";
    const LDString noIndent;
    const LDPair<LDString, Value*>* pairs = members.pairs;
    text.append(indent);
    text.append("{\n", 2);
    for (int index = 0; index < members.size(); ++index) {
        const Value* value = pairs[index].second != nullptr ? pairs[index].second : NULL_VALUE;
        text.append(childIndent);
        text.append(pairs[index].first);
        text.append(" : ", 3);
        // Nested values write into the same builder, so an inner map's text is not first built as
        // a string and then copied at each level.
        value->appendText(text, childIndent, noIndent);
        text.append('\n');
    }
    text.append(indent);
    text.append("}\n", 2);
}

int Map::size() {
    return members.size();
}

LDMap<LDString, Value*>* Map::getMap(LDMap<LDString, Value*>*) {
    return &members;
}

Value& Map::operator[](const LDString& key) {
    Value** slot = memberSlot(key);
    // A null slot means no memory for a new member; a null inside the slot means the key has no
    // value yet.
    if (slot == nullptr || *slot == nullptr) return *NULL_VALUE;
    return **slot;
}

Value& Map::operator[](int) {
    return sharedError("Error:type mismatch");
}

LDVector<LDString>& Map::getKeys() {
    if (keys == nullptr) {
        LDVector<LDString>* list = new (memoryParam) LDVector<LDString>(memoryParam);
        // keys stays null here, so a later call tries again to build the list.
        if (list == nullptr) return *dummyKeys2;
        LDPair<LDString, Value*>* pairs = members.getPairs();
        for (int index = 0; index < members.size(); ++index) list->push_back(pairs[index].first);
        keys = list;
    }
    return *keys;
}

bool Map::isMap() {
    return true;
}

Value** Map::memberSlot(const LDString& key) {
    int pairIndex = findMember(key);
    if (pairIndex < 0) {
        if (!members.appendKey(key)) return nullptr;
        pairIndex = members.size() - 1;
        indexNewMembers();
    }
    return &members.getPairs()[pairIndex].second;
}

int Map::findMember(const LDString& key) {
    indexNewMembers();
    LDPair<LDString, Value*>* pairs = members.getPairs();
    // Without an index the map is either empty, and the loop ends at once, or the index got no
    // memory.
    if (indexSlots == nullptr) {
        for (int index = 0; index < members.size(); ++index) {
            if (pairs[index].first == key) return index;
        }
        return -1;
    }
    const unsigned int hash = hashOf(key);
    const unsigned int mask = static_cast<unsigned int>(indexSlotCount - 1);
    // The walk wraps at the end: with 16 slots the mask is 15, so hash 0x2F starts at slot 15 and
    // goes on at slot 0. It ends because at least half the slots are free, and a free slot proves
    // the key absent.
    for (unsigned int slot = hash & mask;; slot = (slot + 1) & mask) {
        const IndexSlot& entry = indexSlots[slot];
        if (entry.pairIndex < 0) return -1;
        // Comparing hashes first spares most key comparisons, but different keys can share a hash,
        // so the bytes decide.
        if (entry.hash == hash && pairs[entry.pairIndex].first == key) return entry.pairIndex;
    }
}

void Map::indexNewMembers() {
    // Members removed from outside (getMap()->clear()) invalidate the index.
    if (members.size() < indexedCount) dropIndex();
    while (indexedCount < members.size()) {
        // At most half the slots in use keeps the probe sequences short.
        if (indexedCount >= indexSlotCount / 2) {
            // 16 slots take 8 members; the ninth doubles the index to 32 slots before it is
            // entered.
            const int wanted = indexSlotCount == 0 ? FIRST_INDEX_SLOTS : indexSlotCount * 2;
            if (indexSlotCount >= MAX_INDEX_SLOTS || !rebuildIndex(wanted)) {
                // An index lacking some members would report them as absent and let memberSlot
                // append duplicates, so it is dropped whole. indexedCount returns to 0 and the
                // next lookup starts again from the first member.
                dropIndex();
                return;
            }
        }
        indexMember(indexedCount);
        ++indexedCount;
    }
}

void Map::indexMember(int pairIndex) {
    const LDString& key = members.getPairs()[pairIndex].first;
    const unsigned int hash = hashOf(key);
    const unsigned int mask = static_cast<unsigned int>(indexSlotCount - 1);
    for (unsigned int slot = hash & mask;; slot = (slot + 1) & mask) {
        IndexSlot& entry = indexSlots[slot];
        if (entry.pairIndex < 0) {
            entry.hash = hash;
            entry.pairIndex = pairIndex;
            return;
        }
        // A repeated key stays with its first member.
        if (entry.hash == hash && members.getPairs()[entry.pairIndex].first == key) return;
    }
}

bool Map::rebuildIndex(int slotCount) {
    const unsigned long long bytes = static_cast<unsigned long long>(slotCount) * sizeof(IndexSlot);
    // The allocator takes an unsigned int size. With 8-byte slots, 1 << 29 slots would need 1 <<
    // 32 bytes, which the cast would turn into 0.
    if (bytes > UINT_MAX) return false;
    IndexSlot* slots =
        static_cast<IndexSlot*>(UtMemory::malloc_exe(nullptr, static_cast<unsigned int>(bytes)));
    if (slots == nullptr) return false;
    for (int slot = 0; slot < slotCount; ++slot) {
        slots[slot].hash = 0;
        slots[slot].pairIndex = -1;
    }
    UtMemory::free_exe(indexSlots);
    indexSlots = slots;
    indexSlotCount = slotCount;
    const int alreadyIndexed = indexedCount;
    // A larger mask changes where keys belong, so members are entered anew rather than copied slot
    // by slot. Going in list order keeps the first of repeated keys.
    for (int pairIndex = 0; pairIndex < alreadyIndexed; ++pairIndex) indexMember(pairIndex);
    return true;
}

void Map::dropIndex() {
    UtMemory::free_exe(indexSlots);
    indexSlots = nullptr;
    indexSlotCount = 0;
    indexedCount = 0;
}

unsigned int Map::hashOf(const LDString& key) {
    // 64-bit FNV-1a over the bytes, folded with a final mix; unlike the
    // string's own hash, keys of equal hash are not easy to line up.
    unsigned long long hash = 14695981039346656037ull;
    // Read as unsigned, so that bytes above 127 are not sign-extended into the upper hash bits.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(key.c_str());
    for (int index = 0; index < key.length(); ++index) {
        hash ^= bytes[index];
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    // Slots are chosen by the low bits and the cast drops the upper half, so the upper bits are
    // folded down first.
    hash ^= hash >> 33;
    return static_cast<unsigned int>(hash);
}

}  // namespace kinemo
