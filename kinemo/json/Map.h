#pragma once

#include "kinemo/json/Value.h"

namespace kinemo {

// A JSON object: its members in document order. Lookups by name go through a
// hash index beside the member list, so reading an object of n members costs
// O(n) lookups of O(1) each rather than n^2 / 2 key comparisons. The index
// follows the list: members appended to the list from outside (getMap) are
// indexed at the next lookup.
class Map : public Value {
public:
    // The key list (getKeys) comes from memoryParam; the member pairs, their
    // keys and the index come from the temporary memory.
    explicit Map(MemoryParam* memoryParam);
    // Deletes every member value that is not static, last to first, then the key
    // list and the index.
    ~Map() override;

    // indent + "{\n", then for every member indent + "\t" + key + " : " + its text
    // + "\n" (an empty slot prints as "NullValue"), then indent + "}\n".
    LDString toString(const LDString& nextIndent, const LDString& indent) const override;
    void appendText(JsonTextBuilder& text, const LDString& nextIndent, const LDString& indent) const override;
    int size() override;
    LDMap<LDString, Value*>* getMap(LDMap<LDString, Value*>* defaultV) override;
    // The member's value, or Value::NULL_VALUE for an empty slot. A key the map
    // lacks is appended with an empty slot first, so lookups grow the map.
    Value& operator[](const LDString& key) override;
    // The shared error value with the text "Error:type mismatch".
    Value& operator[](int index) override;
    // Copies of the keys in member order, made on the first call; later calls
    // answer the same list, which does not learn keys appended after it.
    LDVector<LDString>& getKeys() override;
    bool isMap() override;

    // The slot of key's value: the first member with that key, else a member
    // appended with an empty slot. Null when no memory is left for a new member.
    // The reader stores members through it.
    Value** memberSlot(const LDString& key);

    // The members; the values are owned unless static.
    LDMap<LDString, Value*> members;
    // The key list built by getKeys; owned; null until then.
    LDVector<LDString>* keys;

private:
    // One slot of the open-addressing index: the key's hash and the position of
    // its member in the list, or -1 when the slot is free.
    struct IndexSlot {
        unsigned int hash;
        int pairIndex;
    };

    // Position of key's member in the list, or -1.
    int findMember(const LDString& key);
    // Brings the index up to the list; drops it (lookups then scan the list)
    // when no memory is left for it.
    void indexNewMembers();
    // Enters the member at pairIndex unless its key is already indexed.
    void indexMember(int pairIndex);
    // A free index of slotCount slots (a power of two) holding the members
    // indexed so far; false without memory.
    bool rebuildIndex(int slotCount);
    void dropIndex();

    static unsigned int hashOf(const LDString& key);

    // The index; owned, from the temporary memory; null until the first lookup.
    IndexSlot* indexSlots;
    // Number of slots, a power of two, or 0 without an index.
    int indexSlotCount;
    // Members 0 ... indexedCount-1 of the list are in the index.
    int indexedCount;
};

}  // namespace kinemo
