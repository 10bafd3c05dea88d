#pragma once

#include "kinemo/id/ID.h"
#include "kinemo/type/LDString.h"
#include "kinemo/type/LDVector.h"
#include "kinemo/type/RefString.h"

namespace kinemo {

// The interned name of a parameter. Obtain one only through getID, which answers
// the same object for the same name until the registry is released; compare
// identifiers by pointer. Not owned by anything that holds a pointer to it.
class ParamID : public ID {
public:
    // Empty name. The registry is the only creator of identifiers.
    ParamID();
    // Copies the name; its bytes come from ID::memParam.
    explicit ParamID(const LDString& name);
    explicit ParamID(const char* name);
    explicit ParamID(const RefString& name);
    // Clears and destroys idName.
    virtual ~ParamID();

    // The name, zero-terminated.
    const char* c_str() const { return idName.c_str(); }
    const LDString& toString() const { return idName; }

    // The interned parameter identifier of name (never null). The search runs from
    // the most recently interned name down; a name not found is interned.
    static ParamID* getID(const LDString& name);   // length, hash and bytes equal
    static ParamID* getID(const char* name);       // length and bytes equal
    static ParamID* getID(const RefString& name);  // length and bytes equal

    // Deletes every parameter identifier (last to first) and the list, and sets the
    // list to null. Called by ID::staticRelease_notForClientCall.
    static void releaseStored_notForClientCall();

    // Interned parameter identifiers, oldest first; created in
    // UtMemory::staticMemoryParam with capacity 64 on the first lookup; null
    // before it and after a release. Owns the identifiers.
    static LDVector<ParamID*>* idlist;

private:
    // The name; its byte buffer comes from ID::memParam.
    LDString idName;
};

}  // namespace kinemo
