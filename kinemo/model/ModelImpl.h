#pragma once

#include "kinemo/io/ISerializableV2.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class BReader;
class MemoryHolderFixed;
class MemoryParam;
class ParamDefSet;
class PartsData;

// The root record of a model: its parameter definitions, its parts (which own
// every deformer and drawable) and its canvas size. What it holds comes from the
// model file and does not change while the model runs. Everything read below the
// root has its buffers in the record's own page holders.
//
// Read from the model file (class number 136), or made empty with the
// constructor and initDirect. Owned by one model facade.
class ModelImpl : public ISerializableV2 {
public:
    // Class number of this record in the model file.
    static constexpr int CLASS_NO = 136;
    // Live ModelImpl objects; counted for diagnostics only.
    static int INSTANCE_COUNT;

    // No definitions, no parts, canvas 0 x 0; creates the holders "ModelImpl"
    // (MAIN) and "ModelImpl-GPU" (GPU) and the MemoryParam over them.
    ModelImpl();
    // Deletes paramDefSet, the parts from the last to the first, the part list,
    // then memoryParam, memoryHolderMain and memoryHolderGPU.
    virtual ~ModelImpl();

    // Reads paramDefSet (an object: a ParamDefSet), partsDataList (an object: an
    // array of PartsData), canvasWidth and canvasHeight (ints). Everything below
    // the root is created in the record's own memoryParam, not in memParam. A
    // field whose object is of another kind stays null; an array element of
    // another kind arrives as a null entry.
    virtual void readV2(BReader& reader, MemoryParam* memParam) override;

    // Prepares a record that was not read from a file: an empty ParamDefSet (without
    // a definition list) when there is none, an empty part list when there is none.
    void initDirect();
    // Appends a part (owned from now on); makes the part list first if needed.
    void addPartsData(PartsData* part);

    // The parameter definitions, or null before readV2 / initDirect. Owned.
    ParamDefSet* getParamDefSet() const { return paramDefSet; }
    // The parts in model order, or null. Owned with its elements; entries may be
    // null in a damaged file.
    LDVector<PartsData*>* getPartsDataList() const { return partsDataList; }
    // Canvas size in model units.
    int getCanvasWidth() const { return canvasWidth; }
    int getCanvasHeight() const { return canvasHeight; }
    // Allocation context of everything below the root (owned by the record).
    MemoryParam* getMemoryParam() const { return memoryParam; }

private:
    void deletePartsDataList();

    ParamDefSet* paramDefSet;             // owned; null until read or initDirect
    LDVector<PartsData*>* partsDataList;  // owned with elements; null until read or initDirect
    int canvasWidth;                      // model units
    int canvasHeight;                     // model units
    MemoryParam* memoryParam;             // owned; over the two holders below
    MemoryHolderFixed* memoryHolderMain;  // owned; MAIN pages named "ModelImpl"
    MemoryHolderFixed* memoryHolderGPU;   // owned; GPU pages named "ModelImpl-GPU"

    ModelImpl(const ModelImpl&) = delete;
    ModelImpl& operator=(const ModelImpl&) = delete;
};

}  // namespace kinemo
