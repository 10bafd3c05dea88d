/*
 * Keeps a part's two owned lists and creates its per-context runtime state. Both readV2 and
 * initDirect fill the part through setBaseData and setDrawData, so a list held before is freed by
 * the same helpers the destructor uses. The add methods extend a list in place and make one when
 * there is none. init only reads the part, so one part can serve several contexts.
 */
#include "kinemo/model/PartsData.h"

#include "kinemo/base/IBaseData.h"
#include "kinemo/draw/IDrawData.h"
#include "kinemo/io/BReader.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/model/PartsDataContext.h"

namespace kinemo {

namespace {
const int WARP_DEFORMER_CLASS_NO = 65;
const int ROTATION_DEFORMER_CLASS_NO = 68;
const int TEXTURED_MESH_CLASS_NO = 70;
}  // namespace

int PartsData::INSTANCE_COUNT = 0;

bool PartsData::isBaseDataClassNo(int classNo) {
    return classNo == WARP_DEFORMER_CLASS_NO || classNo == ROTATION_DEFORMER_CLASS_NO;
}

bool PartsData::isDrawDataClassNo(int classNo) {
    return classNo == TEXTURED_MESH_CLASS_NO;
}

PartsData::PartsData()
    : visible(true), extraFlag(false), partsDataID(nullptr), baseDataList(nullptr), drawDataList(nullptr) {
    ++INSTANCE_COUNT;
}

PartsData::~PartsData() {
    deleteBaseDataList(baseDataList);
    deleteDrawDataList(drawDataList);
    --INSTANCE_COUNT;
}

void PartsData::deleteBaseDataList(LDVector<IBaseData*>* list) {
    if (list == nullptr) return;
    // Counting down with a signed index lets an empty list start at -1 and skip the loop; null
    // entries are harmless to delete.
    for (int i = list->size() - 1; i >= 0; --i) delete (*list)[i];
    delete list;
}

void PartsData::deleteDrawDataList(LDVector<IDrawData*>* list) {
    if (list == nullptr) return;
    for (int i = list->size() - 1; i >= 0; --i) delete (*list)[i];
    delete list;
}

void PartsData::readV2(BReader& reader, MemoryParam* memParam) {
    // Both flags share one byte (bits 7 and 6); the identifier starts at the next byte.
    extraFlag = reader.readBit() != 0;
    visible = reader.readBit() != 0;
    partsDataID = reader.readPartsDataID();

    // The class number predicates tell the reader which records may become elements of each list.
    ObjectPattern deformerPattern = ObjectPattern::record(&PartsData::isBaseDataClassNo);
    ObjectPattern drawablePattern = ObjectPattern::record(&PartsData::isDrawDataClassNo);
    // Deformers come before drawables in the record, so these two reads can't be swapped.
    setBaseData(reader.readRecordVector<IBaseData>(memParam, deformerPattern));
    setDrawData(reader.readRecordVector<IDrawData>(memParam, drawablePattern));
}

void PartsData::initDirect(MemoryParam* memory) {
    setBaseData(new (memory) LDVector<IBaseData*>(memory));
    setDrawData(new (memory) LDVector<IDrawData*>(memory));
}

PartsDataContext* PartsData::init(ModelContext& ctx) {
    PartsDataContext* context = new (ctx.getMemoryParam()) PartsDataContext(this);
    // The context starts at opacity 1.0, so a hidden part must be set to 0.0 here.
    if (context != nullptr) context->setOpacity(visible ? 1.0f : 0.0f);
    return context;
}

void PartsData::setBaseData(LDVector<IBaseData*>* list) {
    // Without this test, passing the held list again would delete it and then store the dangling
    // pointer.
    if (baseDataList == list) return;
    deleteBaseDataList(baseDataList);
    baseDataList = list;
}

void PartsData::setDrawData(LDVector<IDrawData*>* list) {
    if (drawDataList == list) return;
    deleteDrawDataList(drawDataList);
    drawDataList = list;
}

void PartsData::addBaseData(IBaseData* baseData) {
    // readV2 can leave the list null, so it is made on first use.
    if (baseDataList == nullptr)
        baseDataList = new (UtMemory::tmpMemoryParam) LDVector<IBaseData*>(UtMemory::tmpMemoryParam);
    if (baseDataList != nullptr) baseDataList->push_back(baseData);
}

void PartsData::addDrawData(IDrawData* drawData) {
    if (drawDataList == nullptr)
        drawDataList = new (UtMemory::tmpMemoryParam) LDVector<IDrawData*>(UtMemory::tmpMemoryParam);
    if (drawDataList != nullptr) drawDataList->push_back(drawData);
}

}  // namespace kinemo
