#pragma once

#include "kinemo/io/ISerializableV2.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class BReader;
class MemoryParam;
class ParamDefFloat;

// The parameter definitions of a model. Read from the model file (class number
// 137) or made empty with initDirect; owned by the ModelImpl.
class ParamDefSet : public ISerializableV2 {
public:
    // Class number of this record in the model file.
    static constexpr int CLASS_NO = 137;

    // No definition list.
    ParamDefSet();
    // Deletes the definitions from the last to the first, then the list.
    virtual ~ParamDefSet();

    // Reads paramDefList (an object: an array of ParamDefFloat). An element of
    // another kind arrives as a null entry; an object of another kind in place of
    // the array leaves the list null.
    virtual void readV2(BReader& reader, MemoryParam* memParam) override;

    // An empty definition list with its storage from memory. A list held before
    // is deleted with its definitions.
    void initDirect(MemoryParam* memory);
    // Appends a definition (owned from now on) to the list of readV2 or initDirect.
    // Without a list, one is made first in the temporary memory.
    void addParamDefFloat(ParamDefFloat* paramDef);

    // The definitions in file order, or null (a set made by ModelImpl::initDirect
    // has none). Entries may be null; the model context skips them. Owned by this set.
    LDVector<ParamDefFloat*>* getParamDefList() const { return paramDefList; }

private:
    void deleteParamDefList();

    // Owned with its elements; null before readV2 or initDirect.
    LDVector<ParamDefFloat*>* paramDefList;

    ParamDefSet(const ParamDefSet&) = delete;
    ParamDefSet& operator=(const ParamDefSet&) = delete;
};

}  // namespace kinemo
