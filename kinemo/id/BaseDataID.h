#pragma once

#include "kinemo/id/ID.h"
#include "kinemo/type/LDString.h"
#include "kinemo/type/LDVector.h"
#include "kinemo/type/RefString.h"

namespace kinemo {

// The interned name of a deformer. Obtain one only through getID, which answers
// the same object for the same name until the registry is released; compare
// identifiers by pointer. Not owned by anything that holds a pointer to it.
class BaseDataID : public ID {
public:
    // Empty name. The registry is the only creator of identifiers.
    BaseDataID();
    // Copies the name; its bytes come from ID::memParam.
    explicit BaseDataID(const LDString& name);
    explicit BaseDataID(const char* name);
    explicit BaseDataID(const RefString& name);
    // Clears and destroys idName.
    virtual ~BaseDataID();

    // The name, zero-terminated.
    const char* c_str() const { return idName.c_str(); }
    const LDString& toString() const { return idName; }

    // The interned deformer identifier of name (never null). The search runs from
    // the most recently interned name down; a name not found is interned.
    static BaseDataID* getID(const LDString& name);   // length, hash and bytes equal
    static BaseDataID* getID(const RefString& name);  // length and bytes equal

    // The identifier named "DST_BASE" (no parent deformer: the canvas itself),
    // looked up on first use and cached in dstBaseId. Inline: every frame asks
    // for it once per drawable and deformer.
    static BaseDataID* getDstBaseId() { return dstBaseId != nullptr ? dstBaseId : lookUpDstBaseId(); }

    // Deletes every deformer identifier (last to first) and the list, and sets the
    // list to null (and dstBaseId). Called by ID::staticRelease_notForClientCall.
    static void releaseStored_notForClientCall();

    // Interned deformer identifiers, oldest first; created in
    // UtMemory::staticMemoryParam with capacity 128 on the first lookup; null
    // before it and after a release. Owns the identifiers.
    static LDVector<BaseDataID*>* idlist_BaseDataID;
    // Cached "DST_BASE" identifier; null until someone looks it up; not owned.
    static BaseDataID* dstBaseId;

private:
    static BaseDataID* lookUpDstBaseId();

    // The name; its byte buffer comes from ID::memParam.
    LDString idName;
};

}  // namespace kinemo
