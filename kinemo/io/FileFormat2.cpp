/*
 * Finds the factory for a class number of the model file and uses it to create the object.
 * newInstance and isRegistered share one lookup, which asks the test hooks first and the fixed
 * table second. The hooks are static, so a registration lasts until it is replaced, withdrawn with
 * a null factory or cleared by removeTestClasses_TestImpl.
 */
#include "kinemo/io/FileFormat2.h"

#include "kinemo/base/AffineEnt.h"
#include "kinemo/base/BDAffine.h"
#include "kinemo/base/BDBoxGrid.h"
#include "kinemo/draw/DDTexture.h"
#include "kinemo/io/ISerializableV2.h"
#include "kinemo/model/AvatarPartsItem.h"
#include "kinemo/model/ModelImpl.h"
#include "kinemo/model/ParamDefFloat.h"
#include "kinemo/model/ParamDefSet.h"
#include "kinemo/model/PartsData.h"
#include "kinemo/param/ParamPivots.h"
#include "kinemo/param/PivotManager.h"

namespace kinemo {

namespace {

struct ClassEntry {
    // Class number in the model file.
    int classNo;
    // Creates the class; null while the class is not part of the library.
    FileFormat2::Factory factory;
};

// The classes of the model file. Each class fills its row when it joins the
// library: { 66, &FileFormat2::create<PivotManager> }.
const ClassEntry CLASS_TABLE[] = {
    {65, &FileFormat2::create<BDBoxGrid>},        {66, &FileFormat2::create<PivotManager>},
    {67, &FileFormat2::create<ParamPivots>},      {68, &FileFormat2::create<BDAffine>},
    {69, &FileFormat2::create<AffineEnt>},        {70, &FileFormat2::create<DDTexture>},
    {131, &FileFormat2::create<ParamDefFloat>},   {133, &FileFormat2::create<PartsData>},
    {136, &FileFormat2::create<ModelImpl>},       {137, &FileFormat2::create<ParamDefSet>},
    {142, &FileFormat2::create<AvatarPartsItem>},
};

// Limits how many different class numbers can be hooked at once; a seventeenth is refused.
const int TEST_HOOK_CAPACITY = 16;
// Factories set by registerClass_TestImpl; classNo 0 marks a free slot.
ClassEntry testHooks[TEST_HOOK_CAPACITY] = {};

// Tags that registerClass_TestImpl refuses as class numbers.
bool isIdentifierTag(int tag) {
    return tag == 50 || tag == 51 || tag == 60 || tag == 134;
}

FileFormat2::Factory findFactory(int classNo) {
    for (const ClassEntry& hook : testHooks) {
        // The first match wins, so a hook replaces the table's class of the same number. The null
        // test keeps free slots from answering for class number 0.
        if (hook.classNo == classNo && hook.factory != nullptr) return hook.factory;
    }
    for (const ClassEntry& entry : CLASS_TABLE) {
        if (entry.classNo == classNo) return entry.factory;
    }
    return nullptr;
}

}  // namespace

ISerializableV2* FileFormat2::newInstance(MemoryParam* memParam, int classNo) {
    Factory factory = findFactory(classNo);
    // An unknown class number gives null, which the caller has to expect.
    return factory != nullptr ? factory(memParam) : nullptr;
}

bool FileFormat2::isRegistered(int classNo) {
    return findFactory(classNo) != nullptr;
}

bool FileFormat2::registerClass_TestImpl(int classNo, Factory factory) {
    // Refusing everything below 48 also keeps 0 out, which must stay reserved as the mark of a
    // free slot.
    if (classNo < 48 || isIdentifierTag(classNo)) return false;
    for (ClassEntry& hook : testHooks) {
        // An existing hook is changed in place, so a number never holds two slots.
        if (hook.classNo == classNo) {
            hook.factory = factory;
            // Frees the slot; a table entry with this number takes effect again.
            if (factory == nullptr) hook.classNo = 0;
            return true;
        }
    }
    // Withdrawing a number that has no hook counts as success and uses no slot.
    if (factory == nullptr) return true;
    for (ClassEntry& hook : testHooks) {
        if (hook.classNo == 0) {
            hook = ClassEntry{classNo, factory};
            return true;
        }
    }
    return false;
}

void FileFormat2::removeTestClasses_TestImpl() {
    for (ClassEntry& hook : testHooks) hook = ClassEntry{0, nullptr};
}

}  // namespace kinemo
