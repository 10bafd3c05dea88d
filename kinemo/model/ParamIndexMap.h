#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

class MemoryParam;
class ParamID;

// The latest position of each parameter identifier in a model context's
// parameter lists, found in constant time: an open-addressing table keyed on the
// identifier's address (identifiers are interned, so identity is equality). The
// context records every parameter it appends; the lists stay the authority.
//
// When the table cannot grow for lack of memory it stops being complete, and
// the context falls back to searching its lists.
class ParamIndexMap : public LDObject {
public:
    // Empty, without storage; storage will come from memParam (not owned).
    explicit ParamIndexMap(MemoryParam* memParam);
    // Gives the storage back.
    virtual ~ParamIndexMap();

    // The latest index recorded for id (may be null), or -1.
    int find(ParamID* id) const;
    // Records index (not negative) as the latest index of id.
    void put(ParamID* id, int index);
    // Forgets every identifier and becomes complete again; the storage is kept.
    void clear();
    // False once a put could not be recorded.
    bool isComplete() const { return complete; }

private:
    struct Slot {
        ParamID* id;
        int index;  // -1: the slot is empty
    };

    unsigned int firstSlot(ParamID* id) const;
    // Storage for twice the slots, everything recorded moved over; false without memory.
    bool grow();

    MemoryParam* memParam;   // not owned
    Slot* slots;             // owned; null before the first put
    unsigned int slotCount;  // a power of two, or 0
    unsigned int usedCount;  // slots holding an identifier
    bool complete;

    ParamIndexMap(const ParamIndexMap&) = delete;
    ParamIndexMap& operator=(const ParamIndexMap&) = delete;
};

}  // namespace kinemo
