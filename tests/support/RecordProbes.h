#pragma once

#include <string>
#include <vector>

#include "kinemo/base/IBaseContext.h"
#include "kinemo/base/IBaseData.h"
#include "kinemo/draw/IDrawContext.h"
#include "kinemo/draw/IDrawData.h"
#include "kinemo/id/BaseDataID.h"
#include "kinemo/id/DrawDataID.h"
#include "kinemo/io/BReader.h"
#include "kinemo/io/FileFormat2.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/type/LDVector.h"
#include "support/LibraryTest.h"
#include "tools/writer/ModelRecordWriter.h"

namespace kinemo {
namespace test {

// Names of the probes destroyed so far, in order.
inline std::vector<std::string>& destroyedProbes() {
    static std::vector<std::string> names;
    return names;
}

// A deformer record that reads only its own identifier and notes its destruction.
// Registered under the rotation deformer's class number (68) for tests of the
// records that own deformers.
class ProbeDeformer : public IBaseData {
public:
    static constexpr int CLASS_NO = 68;

    ~ProbeDeformer() override { destroyedProbes().push_back(name()); }

    void readV2(BReader& reader, MemoryParam*) override { setBaseDataID(reader.readBaseDataID()); }

    std::string name() { return getBaseDataID() != nullptr ? getBaseDataID()->c_str() : ""; }

    IBaseContext* init(ModelContext& ctx) override { return new (ctx.getMemoryParam()) IBaseContext(this); }
    void setupInterpolate(ModelContext&, IBaseContext*) override {}
    void setupTransform(ModelContext&, IBaseContext*) override {}
    void transformPoints(ModelContext&, IBaseContext*, float*, float*, int, int, int) override {}
    int getType() override { return 1; }

    // Writes one probe deformer named name.
    static ObjectWriteFn write(const std::string& name) {
        return [name](ModelWriter& writer) {
            writer.beginRecord(CLASS_NO);
            writer.writeBaseDataID(name);
            writer.endRecord();
        };
    }
};

// A drawable record that reads only its own identifier and notes its destruction.
// Registered under the textured mesh's class number (70).
class ProbeDrawable : public IDrawData {
public:
    static constexpr int CLASS_NO = 70;

    ~ProbeDrawable() override { destroyedProbes().push_back(name()); }

    void readV2(BReader& reader, MemoryParam*) override { setDrawDataID(reader.readDrawDataID()); }

    std::string name() { return getDrawDataID() != nullptr ? getDrawDataID()->c_str() : ""; }

    IDrawContext* init(ModelContext& ctx) override { return new (ctx.getMemoryParam()) IDrawContext(this); }
    void draw(DrawParam&, ModelContext&, IDrawContext*) override {}

    // Writes one probe drawable named name.
    static ObjectWriteFn write(const std::string& name) {
        return [name](ModelWriter& writer) {
            writer.beginRecord(CLASS_NO);
            writer.writeDrawDataID(name);
            writer.endRecord();
        };
    }
};

// Lets the stream create probes for the deformer and drawable class numbers, and
// starts a fresh destruction log.
inline void registerProbes() {
    destroyedProbes().clear();
    FileFormat2::registerClass_TestImpl(ProbeDeformer::CLASS_NO, &FileFormat2::create<ProbeDeformer>);
    FileFormat2::registerClass_TestImpl(ProbeDrawable::CLASS_NO, &FileFormat2::create<ProbeDrawable>);
}

// Reads the record at the start of what writer wrote (no file header), with
// format version 10.
template <class T>
T* readRecordFrom(const ModelWriter& writer, int classNo) {
    BReader reader(writer.getData(), writer.getSize());
    reader.setFormatVersion(10);
    return reader.readRecord<T>(UtMemory::tmpMemoryParam, classNo);
}

// Writes desc with write and reads it back as a record of class T.
template <class T, class Desc>
T* readDescribed(const Desc& desc, int (*write)(ModelWriter&, const Desc&)) {
    ModelWriter writer;
    write(writer, desc);
    return readRecordFrom<T>(writer, T::CLASS_NO);
}

// The names of the probes in list, in order; "(null)" for an empty slot, and
// "(no list)" alone for a null list.
template <class Probe, class Element>
std::vector<std::string> probeNames(LDVector<Element*>* list) {
    if (list == nullptr) return {"(no list)"};
    std::vector<std::string> names;
    for (int i = 0; i < list->size(); ++i) {
        Element* element = (*list)[i];
        names.push_back(element != nullptr ? static_cast<Probe*>(element)->name() : "(null)");
    }
    return names;
}

inline std::vector<std::string> deformerNames(LDVector<IBaseData*>* list) {
    return probeNames<ProbeDeformer>(list);
}

inline std::vector<std::string> drawableNames(LDVector<IDrawData*>* list) {
    return probeNames<ProbeDrawable>(list);
}

// A started library whose stream creates probes for the deformer and drawable
// class numbers, with a fresh destruction log.
class ProbeRecordsTest : public kinemo::test::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        registerProbes();
    }
    void TearDown() override {
        FileFormat2::registerClass_TestImpl(ProbeDeformer::CLASS_NO, nullptr);
        FileFormat2::registerClass_TestImpl(ProbeDrawable::CLASS_NO, nullptr);
        LibraryTest::TearDown();
    }
};

}  // namespace test
}  // namespace kinemo
