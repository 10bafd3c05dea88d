/*
 * Holds the root record of a model: its parameter definitions, its parts and the canvas size. The
 * content comes either from a stream through readV2, or from initDirect followed by addPartsData.
 * Both paths allocate from memoryParam, which draws on the two page holders made by the
 * constructor, and the record deletes its parts itself.
 */
#include "kinemo/model/ModelImpl.h"

#include "kinemo/io/BReader.h"
#include "kinemo/memory/MemoryHolderFixed.h"
#include "kinemo/memory/MemoryParam.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ParamDefSet.h"
#include "kinemo/model/PartsData.h"

namespace kinemo {

int ModelImpl::INSTANCE_COUNT = 0;

ModelImpl::ModelImpl()
    : paramDefSet(nullptr),
      partsDataList(nullptr),
      canvasWidth(0),
      canvasHeight(0),
      memoryParam(nullptr),
      memoryHolderMain(nullptr),
      memoryHolderGPU(nullptr) {
    // These three come from the temporary memory because the record's own pages do not exist until
    // they are built.
    MemoryParam* tmp = UtMemory::tmpMemoryParam;
    memoryHolderMain =
        new (tmp) MemoryHolderFixed(LDAllocator::MAIN, "ModelImpl", MemoryHolderFixed::defaultPageSize);
    memoryHolderGPU =
        new (tmp) MemoryHolderFixed(LDAllocator::GPU, "ModelImpl-GPU", MemoryHolderFixed::defaultPageSize);
    memoryParam = new (tmp) MemoryParam(memoryHolderMain, memoryHolderGPU);
    ++INSTANCE_COUNT;
}

ModelImpl::~ModelImpl() {
    delete paramDefSet;
    paramDefSet = nullptr;
    // Must precede the holders' deletion, since the part list lies in their pages.
    deletePartsDataList();
    delete memoryParam;
    delete memoryHolderMain;
    delete memoryHolderGPU;
    --INSTANCE_COUNT;
}

void ModelImpl::deletePartsDataList() {
    if (partsDataList == nullptr) return;
    for (int i = partsDataList->size() - 1; i >= 0; --i) delete (*partsDataList)[i];
    delete partsDataList;
    partsDataList = nullptr;
}

void ModelImpl::readV2(BReader& reader, MemoryParam* /*memParam*/) {
    // Everything below the root lands in the record's own pages.
    delete paramDefSet;
    deletePartsDataList();
    // The reads follow the stream order: definitions, parts, width, height.
    paramDefSet = reader.readRecord<ParamDefSet>(memoryParam, ParamDefSet::CLASS_NO);
    ObjectPattern partPattern = ObjectPattern::record(PartsData::CLASS_NO);
    partsDataList = reader.readRecordVector<PartsData>(memoryParam, partPattern);
    canvasWidth = reader.readInt();
    canvasHeight = reader.readInt();
}

void ModelImpl::initDirect() {
    // Fills only what is missing, so loaded content survives.
    if (paramDefSet == nullptr) paramDefSet = new (memoryParam) ParamDefSet();
    if (partsDataList == nullptr) partsDataList = new (memoryParam) LDVector<PartsData*>(memoryParam);
}

void ModelImpl::addPartsData(PartsData* part) {
    if (partsDataList == nullptr) partsDataList = new (memoryParam) LDVector<PartsData*>(memoryParam);
    // Takes ownership of part; if the list could not be allocated, part is not stored.
    if (partsDataList != nullptr) partsDataList->push_back(part);
}

}  // namespace kinemo
