/*
 * Interns deformer names over the shared lookup in ID, keeping its own list and a cached DST_BASE
 * identifier. Both getID forms search the same list, so a name found by either gives the same
 * pointer.
 */
#include "kinemo/id/BaseDataID.h"

namespace kinemo {

LDVector<BaseDataID*>* BaseDataID::idlist_BaseDataID = nullptr;
BaseDataID* BaseDataID::dstBaseId = nullptr;

namespace {

// Capacity of the list when the first name of the kind is interned.
const int INITIAL_CAPACITY = 128;

}  // namespace

BaseDataID::BaseDataID() : idName("", ID::memParam) {}

BaseDataID::BaseDataID(const LDString& name) : idName(name, ID::memParam) {}

BaseDataID::BaseDataID(const char* name) : idName(name, ID::memParam) {}

BaseDataID::BaseDataID(const RefString& name) : idName(name, ID::memParam) {}

BaseDataID::~BaseDataID() {
    idName.clear();
}

BaseDataID* BaseDataID::getID(const LDString& name) {
    return lookup(idlist_BaseDataID, INITIAL_CAPACITY, name,
                  [&name](const LDString& candidateName) { return candidateName == name; });
}

// Hashes and compares the bytes in place, so no LDString is built unless the name is new.
BaseDataID* BaseDataID::getID(const RefString& name) {
    return lookup(idlist_BaseDataID, INITIAL_CAPACITY, name,
                  [&name](const LDString& candidateName) { return sameBytes(candidateName, name); });
}

BaseDataID* BaseDataID::lookUpDstBaseId() {
    dstBaseId = getID(LDString("DST_BASE"));
    return dstBaseId;
}

// The cached pointer is cleared with the list; otherwise getDstBaseId would go on answering a
// deleted identifier.
void BaseDataID::releaseStored_notForClientCall() {
    releaseList(idlist_BaseDataID);
    dstBaseId = nullptr;
}

}  // namespace kinemo
