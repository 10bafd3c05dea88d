#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

class ISerializableV2;
class MemoryParam;

// Maps the class numbers of the model file to the classes they create.
//
// The numbers of the model format and their classes:
//    65 BDBoxGrid     66 PivotManager   67 ParamPivots   68 BDAffine
//    69 AffineEnt     70 DDTexture     131 ParamDefFloat 133 PartsData
//   136 ModelImpl    137 ParamDefSet   142 AvatarPartsItem
// Every other number creates nothing. The table lives in FileFormat2.cpp: each
// class, once it exists, fills its row with &FileFormat2::create<ClassName>; a
// row without a factory answers null like an unknown number.
class FileFormat2 : public LDObject {
public:
    // Creates an object of a class of the stream in memParam (its own block from
    // the temporary memory, as every LDObject).
    typedef ISerializableV2* (*Factory)(MemoryParam* memParam);

    // A default-constructed object of the class with number classNo, created in
    // memParam; null for a number without a class (or without memory).
    static ISerializableV2* newInstance(MemoryParam* memParam, int classNo);

    // True when classNo creates an object (it has a class in the table).
    static bool isRegistered(int classNo);

    // The factory of class T for the table.
    template <class T>
    static ISerializableV2* create(MemoryParam* memParam) {
        return new (memParam) T();
    }

    // Test hook: lets classNo create objects through factory (null removes the
    // hook again), overriding the table. Accepted for numbers of 48 and above
    // that are not identifier tags (50, 51, 60, 134); answers whether it took.
    // At most 16 hooks at once.
    static bool registerClass_TestImpl(int classNo, Factory factory);

    // Test hook: removes every hook, leaving the table as at process start.
    static void removeTestClasses_TestImpl();
};

}  // namespace kinemo
