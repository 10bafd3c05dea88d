/*
 * Keeps one shared object per parts-data name, in an idlist separate from the other identifier
 * kinds, so an equal parameter name is never found here. Both getID overloads search that list
 * through lookup.
 */
#include "kinemo/id/PartsDataID.h"

namespace kinemo {

LDVector<PartsDataID*>* PartsDataID::idlist = nullptr;

namespace {

// Capacity of the list when the first name of the kind is interned.
const int INITIAL_CAPACITY = 64;

}  // namespace

PartsDataID::PartsDataID() : idName("", ID::memParam) {}

PartsDataID::PartsDataID(const LDString& name) : idName(name, ID::memParam) {}

PartsDataID::PartsDataID(const char* name) : idName(name, ID::memParam) {}

PartsDataID::PartsDataID(const RefString& name) : idName(name, ID::memParam) {}

PartsDataID::~PartsDataID() {
    idName.clear();
}

PartsDataID* PartsDataID::getID(const LDString& name) {
    return lookup(idlist, INITIAL_CAPACITY, name,
                  [&name](const LDString& candidateName) { return candidateName == name; });
}

PartsDataID* PartsDataID::getID(const RefString& name) {
    return lookup(idlist, INITIAL_CAPACITY, name,
                  [&name](const LDString& candidateName) { return sameBytes(candidateName, name); });
}

// Pointers handed out earlier dangle after this, so none may still be in use; a later getID builds
// a new list.
void PartsDataID::releaseStored_notForClientCall() {
    releaseList(idlist);
}

}  // namespace kinemo
