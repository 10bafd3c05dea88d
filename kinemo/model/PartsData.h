#pragma once

#include "kinemo/io/ISerializableV2.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class BReader;
class IBaseData;
class IDrawData;
class MemoryParam;
class ModelContext;
class PartsDataContext;
class PartsDataID;

// One part of a model: a named group of deformers and drawables that share one
// opacity. Read from the model file (class number 133) or built in code with
// initDirect; owned by the ModelImpl whose part list holds it. The part's runtime
// state (its current opacity) lives in a PartsDataContext of each model context.
class PartsData : public ISerializableV2 {
public:
    // Class number of this record in the model file.
    static constexpr int CLASS_NO = 133;
    // Live PartsData objects; counted for diagnostics only.
    static int INSTANCE_COUNT;

    // Whether a record of class number classNo can stand in a deformer list (a
    // warp deformer, 65, or a rotation deformer, 68) or in a drawable list (a
    // textured mesh, 70). Used by the readers of such lists.
    static bool isBaseDataClassNo(int classNo);
    static bool isDrawDataClassNo(int classNo);

    // Visible, flag off, no identifier, no lists.
    PartsData();
    // Deletes the deformers from the last to the first and their list, then the
    // drawables the same way. The identifier is interned and stays.
    virtual ~PartsData();

    // Reads extraFlag and visible (two bits of one byte), then partsDataID (an
    // object: a part identifier), baseDataList and drawDataList (objects: arrays
    // of deformers and of drawables). A field whose object is of another kind
    // stays null; an array element of another kind arrives as a null entry.
    virtual void readV2(BReader& reader, MemoryParam* memParam) override;

    // Empty deformer and drawable lists with their storage from memory, for parts
    // built in code. Lists held before are deleted with their elements.
    void initDirect(MemoryParam* memory);

    // A new runtime context for this part in ctx: created in ctx's MemoryParam,
    // opacity 1.0 when the part is visible, else 0.0. The caller owns it.
    PartsDataContext* init(ModelContext& ctx);

    // Replace a list. When the part holds another list, its elements are deleted
    // from the last to the first and then the list; then list (which may be null)
    // is stored and owned. Passing the list the part already holds changes nothing.
    void setBaseData(LDVector<IBaseData*>* list);
    void setDrawData(LDVector<IDrawData*>* list);

    // Append to the list (owned from now on). Without a list (a part read with a
    // missing array), one is made first in the temporary memory.
    void addBaseData(IBaseData* baseData);
    void addDrawData(IDrawData* drawData);

    // Interned, not owned; null when the file gave none.
    PartsDataID* getPartsDataID() const { return partsDataID; }
    void setPartsDataID(PartsDataID* id) { partsDataID = id; }
    // Whether the part starts visible (its context starts at opacity 1.0).
    bool isVisible() const { return visible; }
    void setVisible(bool value) { visible = value; }
    // The first flag bit of the record; kept, not consulted by the runtime.
    bool getExtraFlag() const { return extraFlag; }
    // The part's deformers and drawables in file order, or null when the part has
    // no such list. Owned by the part; entries may be null in a damaged file.
    LDVector<IBaseData*>* getBaseDataList() const { return baseDataList; }
    LDVector<IDrawData*>* getDrawDataList() const { return drawDataList; }

private:
    static void deleteBaseDataList(LDVector<IBaseData*>* list);
    static void deleteDrawDataList(LDVector<IDrawData*>* list);

    bool visible;                        // starts visible (opacity 1.0) or hidden (0.0)
    bool extraFlag;                      // first flag bit; not consulted
    PartsDataID* partsDataID;            // the part's identifier; interned, not owned
    LDVector<IBaseData*>* baseDataList;  // deformers, file order; owned with elements; may be null
    LDVector<IDrawData*>* drawDataList;  // drawables, file order; owned with elements; may be null

    PartsData(const PartsData&) = delete;
    PartsData& operator=(const PartsData&) = delete;
};

}  // namespace kinemo
