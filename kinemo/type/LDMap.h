#pragma once

#include <climits>
#include <cstddef>
#include <cstring>
#include <new>

#include "kinemo/memory/LDObject.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/type/LDPair.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class MemoryParam;

// Small insertion-ordered table with linear lookup (the members of a JSON
// object). Looking a key up that is not there appends it with an empty value;
// keys are never removed one by one. The map owns its keys, not its values.
//
// The first growth gives at least 10 pairs, later ones at least double;
// pairs are relocated bytewise. When growth cannot get memory the map stays as
// it was.
template <class K, class V>
class LDMap : public LDObject {
public:
    typedef LDPair<K, V> Pair;

    // An empty map whose pair array will come from memParam (null: the temporary memory).
    explicit LDMap(MemoryParam* memParam)
        : pairs(nullptr), keySet(nullptr), pairCount(0), capacity(0), allocParam(memParam) {}

    LDMap(const LDMap&) = delete;
    LDMap& operator=(const LDMap&) = delete;

    virtual ~LDMap() { clear(); }

    int size() const { return pairCount; }
    Pair* getPairs() { return pairs; }

    // Makes room for n pairs. Unless exactSize, the first array gets at least 10
    // pairs and a later one at least twice the current capacity.
    void prepare_capacity(int n, bool exactSize) {
        if (n <= capacity) return;
        if (!exactSize) n = grownCapacity(n);

        Pair* storage = allocatePairs(n);
        if (storage == nullptr) return;
        if (capacity > 0) {
            std::memcpy(static_cast<void*>(storage), static_cast<const void*>(pairs),
                        static_cast<std::size_t>(capacity) * sizeof(Pair));
            UtMemory::free_exe(pairs);
        }
        pairs = storage;
        capacity = n;
    }

    // Appends a pair holding a copy of key and an empty value. Answers false, and
    // appends nothing, when there is no memory for it.
    bool appendKey(const K& key) {
        if (pairCount == INT_MAX) return false;
        prepare_capacity(pairCount + 1, false);
        if (pairCount >= capacity) return false;
        ::new (static_cast<void*>(pairs + pairCount)) Pair(key);
        ++pairCount;
        return true;
    }

    // The value slot of key: the first pair whose key equals key, else a new pair
    // appended with an empty (null) value. Without memory for a new pair the
    // answer is a scratch slot that the map does not keep: it is emptied on every
    // such answer and what is written into it is not stored.
    V& operator[](K key) {
        for (int pairIndex = 0; pairIndex < pairCount; ++pairIndex) {
            if (pairs[pairIndex].first == key) return pairs[pairIndex].second;
        }
        if (appendKey(key)) return pairs[pairCount - 1].second;

        static V unstoredSlot;
        unstoredSlot = V();
        return unstoredSlot;
    }

    // Destroys every pair (its key, not its value) and releases the pair array.
    void clear() {
        if (keySet != nullptr) {
            delete keySet;
            keySet = nullptr;
        }
        for (int pairIndex = 0; pairIndex < pairCount; ++pairIndex) pairs[pairIndex].~Pair();
        UtMemory::free_exe(pairs);
        pairs = nullptr;
        pairCount = 0;
        capacity = 0;
    }

    // Contiguous pairs constructed in place; owned.
    Pair* pairs;
    // Separate key list; owned. This map never builds one, so it stays null.
    LDVector<K>* keySet;
    // Number of pairs in use.
    int pairCount;
    // Number of pairs the array holds.
    int capacity;
    // Where the pair array is allocated; not owned; null means the temporary memory.
    MemoryParam* allocParam;

private:
    // n raised to the automatic growth: at least 10 for the first array, at least
    // double the current capacity later (n itself when doubling would overflow).
    int grownCapacity(int n) const {
        if (capacity == 0) return n <= 9 ? 10 : n;
        if (capacity <= INT_MAX / 2 && n < capacity * 2) return capacity * 2;
        return n;
    }

    Pair* allocatePairs(int count) const {
        const unsigned long long bytes = static_cast<unsigned long long>(count) * sizeof(Pair);
        if (count < 0 || bytes > UINT_MAX) return nullptr;
        return static_cast<Pair*>(UtMemory::malloc_exe(allocParam, static_cast<unsigned int>(bytes)));
    }
};

}  // namespace kinemo
