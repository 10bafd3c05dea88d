/*
 * Interns drawable names in a list of their own through the lookup shared by ID, so the same text
 * used for a deformer yields a different object.
 */
#include "kinemo/id/DrawDataID.h"

namespace kinemo {

LDVector<DrawDataID*>* DrawDataID::idlist = nullptr;

namespace {

// Capacity of the list when the first name of the kind is interned.
const int INITIAL_CAPACITY = 256;

}  // namespace

DrawDataID::DrawDataID() : idName("", ID::memParam) {}

DrawDataID::DrawDataID(const LDString& name) : idName(name, ID::memParam) {}

DrawDataID::DrawDataID(const char* name) : idName(name, ID::memParam) {}

DrawDataID::DrawDataID(const RefString& name) : idName(name, ID::memParam) {}

DrawDataID::~DrawDataID() {
    idName.clear();
}

DrawDataID* DrawDataID::getID(const LDString& name) {
    return lookup(idlist, INITIAL_CAPACITY, name,
                  [&name](const LDString& candidateName) { return candidateName == name; });
}

DrawDataID* DrawDataID::getID(const RefString& name) {
    return lookup(idlist, INITIAL_CAPACITY, name,
                  [&name](const LDString& candidateName) { return sameBytes(candidateName, name); });
}

// Has to run before the holder behind ID::memParam is deleted, since each destructor still clears
// a name stored there.
void DrawDataID::releaseStored_notForClientCall() {
    releaseList(idlist);
}

}  // namespace kinemo
