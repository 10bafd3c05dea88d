// libFuzzer target for the model file's object stream: whatever the bytes, the
// reader must stay inside the data, stop deep nesting, and every object it
// hands out must be deletable with nothing left over in the temporary memory.
//
// The first byte picks how the rest is read: its lowest bit 0 reads objects of
// any kind until the data ends, 1 reads a record whose fields use the typed
// reads; its upper seven bits are the format version the model's records see
// (they read some fields only from a version on).

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "kinemo/Kinemo.h"
#include "kinemo/id/BaseDataID.h"
#include "kinemo/id/ID.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/io/BReader.h"
#include "kinemo/io/FileFormat2.h"
#include "kinemo/io/ISerializableV2.h"
#include "kinemo/memory/MHPageHeaderTmp.h"
#include "kinemo/memory/MemoryHolderTmp.h"
#include "kinemo/memory/UtMemory.h"

using namespace kinemo;

namespace {

// Class number of the record below while fuzzing; not a class of the model
// format, so the format's own classes are fuzzed as they join the table.
const int FUZZ_CLASS = 200;

// A record with one field of every typed read.
class FuzzRecord : public ISerializableV2 {
public:
    ~FuzzRecord() override {
        if (children != nullptr) {
            for (int index = children->size() - 1; index >= 0; --index)
                delete static_cast<FuzzRecord*>((*children)[index]);
            delete children;
        }
        if (pointLists != nullptr) {
            for (int index = pointLists->size() - 1; index >= 0; --index)
                UtMemory::free_exe((*pointLists)[index]);
            delete pointLists;
        }
        UtMemory::free_exe(indices);
        UtMemory::free_exe(values);
        delete name;
    }
    void readV2(BReader& reader, MemoryParam* memParam) override {
        flags = reader.readBit() << 1 | reader.readBit();
        paramID = reader.readParamID();
        deformerID = reader.readBaseDataID();
        children = reader.readVectorObject(memParam, ObjectPattern::record(FUZZ_CLASS));
        int count = 0;
        values = reader.readFloatArrayObject(memParam, &count);
        indices = reader.readUShortArrayObject(memParam, &count);
        const ObjectPattern sixFloats = ObjectPattern::array(ObjectKind::FLOAT_ARRAY, 6);
        pointLists = reader.readVectorObject(memParam, sixFloats);
        name = reader.readStringObject(memParam);
        reserved = reader.readInt();
    }

    int flags = 0;
    ParamID* paramID = nullptr;             // not owned
    BaseDataID* deformerID = nullptr;       // not owned
    LDVector<void*>* children = nullptr;    // owned with its FuzzRecord elements
    float* values = nullptr;                // owned
    unsigned short* indices = nullptr;      // owned
    LDVector<void*>* pointLists = nullptr;  // owned with its float arrays
    LDString* name = nullptr;               // owned
    int reserved = 0;
};

int tmpBlocksInUse() {
    return UtMemory::tmpMemoryHolderImpl->getBlocksInUse();
}

void readAnyKind(BReader& reader) {
    while (reader.getByteBuffer().getRemaining() > 0) {
        ObjectInfo info;
        reader.readObject(nullptr, -1, 0, &info);
        reader.deleteLoadedObject(info.index);
    }
}

void readTyped(BReader& reader) {
    while (reader.getByteBuffer().getRemaining() > 0) {
        delete reader.readRecord<FuzzRecord>(nullptr, FUZZ_CLASS);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool prepared = [] {
        // The library's lines cost time and say nothing about a finding; set
        // KINEMO_FUZZ_PRINT to see them.
        if (std::getenv("KINEMO_FUZZ_PRINT") == nullptr) Kinemo::setLogHandler(nullptr, nullptr);
        FileFormat2::registerClass_TestImpl(FUZZ_CLASS, &FileFormat2::create<FuzzRecord>);
        return true;
    }();
    (void)prepared;
    if (size == 0 || size > (1u << 20)) return 0;

    // Every input starts the library and stops it again: the static memory and
    // the identifier names go back only when it stops, so an input that is
    // merely run after many others finds the same state, and the process does
    // not grow from input to input.
    Kinemo::init();
    const int blocksBefore = tmpBlocksInUse();
    {
        BReader reader(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
        reader.setFormatVersion(data[0] >> 1);
        if (data[0] % 2 == 0) {
            readAnyKind(reader);
        } else {
            readTyped(reader);
        }
    }
    ID::releaseStoredIDs_notForClientCall();
    if (tmpBlocksInUse() != blocksBefore) {
        std::fprintf(stderr, "temporary blocks left over: %d before, %d after\n", blocksBefore,
                     tmpBlocksInUse());
        std::abort();
    }
    Kinemo::dispose();
    return 0;
}
