#pragma once

#include "kinemo/memory/LDObject.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/type/LDString.h"
#include "kinemo/type/LDVector.h"
#include "kinemo/type/RefString.h"

namespace kinemo {

class MemoryHolderFixed;
class MemoryParam;

// Common base of the four kinds of interned identifier: ParamID (parameters),
// BaseDataID (deformers), DrawDataID (drawables) and PartsDataID (parts). Each
// kind interns a name once and hands out one object per distinct name, so the
// rest of the system compares identifiers by pointer. The same name in two kinds
// gives two different objects. Identifiers live from their first lookup until
// staticRelease_notForClientCall; nothing else deletes them.
class ID : public LDObject {
public:
    ID() {}
    virtual ~ID() {}

    // Creates the holder "ID" (2048-byte pages) that keeps the bytes of every
    // identifier name, and memParam over it. Called by Kinemo::init right after
    // the memory front.
    static void staticInit_notForClientCall();

    // Releases the four kinds (ParamID, BaseDataID, DrawDataID, PartsDataID, in
    // this order), then deletes memParam and the holder. Every identifier handed
    // out before is invalid afterwards. Called first by Kinemo::dispose.
    static void staticRelease_notForClientCall();

    // Forgets and deletes the identifiers of all four kinds, in the order above,
    // keeping the holder: names interned afterwards are new identifiers. Used by
    // the release above and by harnesses that start every run from an empty
    // registry.
    static void releaseStoredIDs_notForClientCall();

    // Holder of the bytes of all identifier names; owned; null before the first
    // staticInit_notForClientCall. Not reset by the release.
    static MemoryHolderFixed* memoryHolderFixedMain;
    // Allocation context over memoryHolderFixedMain (no GPU holder); owned.
    static MemoryParam* memParam;

protected:
    // The registry's lookup, shared by the four kinds: searches list from its last
    // element down for an identifier whose name satisfies matches(name), and
    // otherwise creates Kind(name) in the static memory and appends it. A null
    // list is first created with initialCapacity.
    template <class Kind, class Name, class Match>
    static Kind* lookup(LDVector<Kind*>*& list, int initialCapacity, const Name& name, Match matches) {
        if (list == nullptr) {
            list = new (UtMemory::staticMemoryParam)
                LDVector<Kind*>(UtMemory::staticMemoryParam, initialCapacity, 0, false);
            if (list == nullptr) return nullptr;
        } else {
            for (int index = list->size() - 1; index >= 0; --index) {
                Kind* candidate = (*list)[index];
                if (candidate != nullptr && matches(candidate->toString())) return candidate;
            }
        }
        Kind* created = new (UtMemory::staticMemoryParam) Kind(name);
        if (created != nullptr) list->push_back(created);
        return created;
    }

    // Deletes the identifiers of list from the last to the first (skipping null
    // entries), then the list, and sets it to null.
    template <class Kind>
    static void releaseList(LDVector<Kind*>*& list) {
        if (list == nullptr) return;
        for (int index = list->size() - 1; index >= 0; --index) delete (*list)[index];
        delete list;
        list = nullptr;
    }

    // Equal length and equal bytes, compared from the last byte to the first.
    static bool sameBytes(const LDString& idName, const RefString& name);
};

}  // namespace kinemo
