/*
 * Interns parameter names: each getID overload hands lookup its own equality test, and all of them
 * search and extend the one idlist, so a name gives the same object whichever overload is used.
 * releaseStored_notForClientCall ends the life of the list and its identifiers.
 */
#include "kinemo/id/ParamID.h"

namespace kinemo {

LDVector<ParamID*>* ParamID::idlist = nullptr;

namespace {

// Capacity of the list when the first name of the kind is interned.
const int INITIAL_CAPACITY = 64;

}  // namespace

ParamID::ParamID() : idName("", ID::memParam) {}

ParamID::ParamID(const LDString& name) : idName(name, ID::memParam) {}

ParamID::ParamID(const char* name) : idName(name, ID::memParam) {}

ParamID::ParamID(const RefString& name) : idName(name, ID::memParam) {}

ParamID::~ParamID() {
    idName.clear();
}

ParamID* ParamID::getID(const LDString& name) {
    // idlist may still be null here, so lookup also gets the capacity it needs to create the list.
    return lookup(idlist, INITIAL_CAPACITY, name,
                  [&name](const LDString& candidateName) { return candidateName == name; });
}

ParamID* ParamID::getID(const char* name) {
    return lookup(idlist, INITIAL_CAPACITY, name,
                  [name](const LDString& candidateName) { return candidateName == name; });
}

ParamID* ParamID::getID(const RefString& name) {
    return lookup(idlist, INITIAL_CAPACITY, name,
                  [&name](const LDString& candidateName) { return sameBytes(candidateName, name); });
}

void ParamID::releaseStored_notForClientCall() {
    releaseList(idlist);
}

}  // namespace kinemo
