#pragma once

#include "kinemo/io/ISerializableV2.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class BReader;
class IBaseData;
class IDrawData;
class MemoryParam;
class PartsData;
class PartsDataID;

// A ready replacement for the contents of one part: deformers and drawables
// that replacePartsData hands over to a part, whose former contents are then
// deleted. Read from the model file (class number 142).
class AvatarPartsItem : public ISerializableV2 {
public:
    // Class number of this record in the model file.
    static constexpr int CLASS_NO = 142;
    // Live AvatarPartsItem objects; counted for diagnostics only.
    static int INSTANCE_COUNT;

    // No identifier, no lists.
    AvatarPartsItem();
    // Deletes the lists it still holds (elements from the last to the first, then
    // the list): the deformers first, then the drawables.
    virtual ~AvatarPartsItem();

    // Reads partsDataID, then drawDataList, then baseDataList (three objects; the
    // drawables come before the deformers here). A field whose object is of
    // another kind stays null; an array element of another kind arrives as a
    // null entry.
    virtual void readV2(BReader& reader, MemoryParam* memParam) override;

    // Hands the deformers to part->setBaseData and then the drawables to
    // part->setDrawData, and forgets both lists: the part owns them now and its
    // former contents are deleted. A null part changes nothing.
    void replacePartsData(PartsData* part);

    // The identifier the item was written with; interned, not owned, not
    // consulted; null when the file gave none.
    PartsDataID* getPartsDataID() const { return partsDataID; }
    // The lists still held (null after replacePartsData); owned by the item.
    LDVector<IBaseData*>* getBaseDataList() const { return baseDataList; }
    LDVector<IDrawData*>* getDrawDataList() const { return drawDataList; }

private:
    PartsDataID* partsDataID;            // interned, not owned; not consulted
    LDVector<IBaseData*>* baseDataList;  // owned with elements until handed over; may be null
    LDVector<IDrawData*>* drawDataList;  // owned with elements until handed over; may be null

    AvatarPartsItem(const AvatarPartsItem&) = delete;
    AvatarPartsItem& operator=(const AvatarPartsItem&) = delete;
};

}  // namespace kinemo
