#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

class BReader;
class MemoryParam;

// Base of every class of the model file's object stream. BReader creates the
// object from its class number (FileFormat2::newInstance) and then calls readV2,
// which reads the object's own fields in file order.
//
// Derive directly or through other single, non-virtual bases only, so that the
// address of the ISerializableV2 part is the address of the object: the stream
// hands records out as void* and inside LDVector<void*>.
class ISerializableV2 : public LDObject {
public:
    ISerializableV2() {}
    virtual ~ISerializableV2() {}

    // Reads the object's fields from reader. Nested objects are created in
    // memParam and raw arrays are allocated from it. Use the typed reads of
    // BReader (readRecord, readParamID, readFloatArrayObject, ...) for fields
    // that own what they receive: they answer null, and delete what they read,
    // when the stream holds something of another kind.
    virtual void readV2(BReader& reader, MemoryParam* memParam) = 0;
};

}  // namespace kinemo
