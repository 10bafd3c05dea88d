/*
 * Carries replacement lists for one part from the model file to a PartsData: readV2 fills them,
 * replacePartsData gives them away, and the destructor deletes what is still held, a null pointer
 * meaning that nothing is.
 */
#include "kinemo/model/AvatarPartsItem.h"

#include "kinemo/base/IBaseData.h"
#include "kinemo/draw/IDrawData.h"
#include "kinemo/io/BReader.h"
#include "kinemo/model/PartsData.h"

namespace kinemo {

int AvatarPartsItem::INSTANCE_COUNT = 0;

namespace {

template <class T>
void deleteList(LDVector<T*>* list) {
    if (list == nullptr) return;
    // A null entry needs no check, since delete ignores it.
    for (int i = list->size() - 1; i >= 0; --i) delete (*list)[i];
    delete list;
}

}  // namespace

AvatarPartsItem::AvatarPartsItem() : partsDataID(nullptr), baseDataList(nullptr), drawDataList(nullptr) {
    ++INSTANCE_COUNT;
}

AvatarPartsItem::~AvatarPartsItem() {
    deleteList(baseDataList);
    deleteList(drawDataList);
    --INSTANCE_COUNT;
}

void AvatarPartsItem::readV2(BReader& reader, MemoryParam* memParam) {
    ObjectPattern drawablePattern = ObjectPattern::record(&PartsData::isDrawDataClassNo);
    ObjectPattern deformerPattern = ObjectPattern::record(&PartsData::isBaseDataClassNo);
    // A repeated read would otherwise leak the lists of the earlier one.
    deleteList(baseDataList);
    deleteList(drawDataList);
    partsDataID = reader.readPartsDataID();
    // Drawables first, then deformers: the reverse of the part's own layout.
    drawDataList = reader.readRecordVector<IDrawData>(memParam, drawablePattern);
    baseDataList = reader.readRecordVector<IBaseData>(memParam, deformerPattern);
}

void AvatarPartsItem::replacePartsData(PartsData* part) {
    if (part == nullptr) return;
    part->setBaseData(baseDataList);
    part->setDrawData(drawDataList);
    // Without these resets the destructor would delete lists the part now owns. A second call
    // without a new read passes null lists.
    baseDataList = nullptr;
    drawDataList = nullptr;
}

}  // namespace kinemo
