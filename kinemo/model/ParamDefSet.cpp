/*
 * Keeps the parameter definitions of a model in one owned list, which readV2 and initDirect
 * replace and addParamDefFloat extends.
 */
#include "kinemo/model/ParamDefSet.h"

#include "kinemo/io/BReader.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ParamDefFloat.h"

namespace kinemo {

ParamDefSet::ParamDefSet() : paramDefList(nullptr) {}

ParamDefSet::~ParamDefSet() {
    deleteParamDefList();
}

void ParamDefSet::deleteParamDefList() {
    if (paramDefList == nullptr) return;
    // The list holds bare pointers, so its elements are deleted first; deleting a null entry does
    // nothing.
    for (int i = paramDefList->size() - 1; i >= 0; --i) delete (*paramDefList)[i];
    delete paramDefList;
    // Lets the destructor or another read call this again without deleting twice.
    paramDefList = nullptr;
}

void ParamDefSet::readV2(BReader& reader, MemoryParam* memParam) {
    // A repeated read would otherwise leak the earlier definitions.
    deleteParamDefList();
    ObjectPattern definitionPattern = ObjectPattern::record(ParamDefFloat::CLASS_NO);
    paramDefList = reader.readRecordVector<ParamDefFloat>(memParam, definitionPattern);
}

void ParamDefSet::initDirect(MemoryParam* memory) {
    deleteParamDefList();
    paramDefList = new (memory) LDVector<ParamDefFloat*>(memory);
}

void ParamDefSet::addParamDefFloat(ParamDefFloat* paramDef) {
    if (paramDefList == nullptr)
        paramDefList = new (UtMemory::tmpMemoryParam) LDVector<ParamDefFloat*>(UtMemory::tmpMemoryParam);
    if (paramDefList != nullptr) paramDefList->push_back(paramDef);
}

}  // namespace kinemo
