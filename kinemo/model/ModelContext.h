#pragma once

#include <cstdint>

#include "kinemo/Kinemo.h"
#include "kinemo/memory/LDObject.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class AKinemoModel;
class BaseDataID;
class DrawDataID;
class DrawParam;
class IBaseContext;
class IBaseData;
class IDrawContext;
class IDrawData;
class MemoryHolderFixed;
class MemoryParam;
class ModelImpl;
class ParamID;
class ParamIndexMap;
class PartsData;
class PartsDataContext;
class PartsDataID;

// The runtime state of one loaded model: the parameter store (values, limits,
// saved copies, change flags), the opacity of every part, one runtime context
// per part, deformer and drawable, the deformers ordered parents first, and the
// drawing order of the drawables.
//
// init() builds this state from the owner's root record, update() recomputes
// every deformer and drawable for the current parameters once a frame, and
// draw() hands the drawables to the renderer from the lowest draw order up.
//
// The fields are public because the pivot code, the blending functions, the
// deformers, the drawables, the model facade and the key-frame motion read them
// on the per-frame path. Only ModelContext's own operations resize or refill the
// lists; other code reads them, and writes parameter values only through
// setParamFloat. Every list is created by the constructor and is never null.
class ModelContext : public LDObject {
public:
    // Marks an empty slot of drawOrderFirst/drawOrderLast and the end of a
    // drawNext chain. A model can therefore hold at most 65535 drawables; with
    // more, the drawables from index 65535 on are set up but never drawn.
    static constexpr unsigned short NO_NEXT = 0xFFFF;
    static constexpr unsigned short NOT_USED_ORDER = 0xFFFF;

    // Stores the owner (not owned; may be null for a context used on its own),
    // sets needSetup and initVersion -1, creates the two page holders, the
    // MemoryParam over them and the sixteen empty lists.
    explicit ModelContext(AKinemoModel* model);
    // release(), then the lists, memoryParam, memoryHolderMain, memoryHolderGPU.
    virtual ~ModelContext();

    // Builds the runtime state from the owner's root record (AKinemoModel::getModelImpl,
    // which creates an empty one if none was loaded). Starts a new initVersion and
    // drops any state of an earlier init first. Without an owner there is no root
    // record: the context is left empty apart from the new initVersion.
    void init();
    // Recomputes the model for the current parameter values; once a frame, after
    // the parameter writes and before draw.
    void update();
    // Calls drawParam.setupDraw(), then draws every available, in-range drawable
    // in drawing order with its part's current opacity. Draws nothing before the
    // first update after an init.
    void draw(DrawParam& drawParam);
    // Forwards a lost graphics device to every drawable, in list order.
    void deviceLost();
    // Deletes every part, deformer and drawable context and empties all sixteen
    // lists. The parts, deformers and drawables belong to the root record and stay.
    void release();
    // Walks the drawables exactly as draw would and hands each one draw would draw
    // a depth z to IDrawData::setZ_TestImpl: startZ for the first, growing by stepZ.
    void updateZBuffer_TestImpl(float startZ, float stepZ);

    // ---- Parameter store --------------------------------------------------

    // Index of the parameter named by id (identity comparison, latest entry
    // first). A parameter that does not exist yet is created with value 0 and
    // limits -1000000 ... 1000000, so the answer is never negative.
    int getParamIndex(ParamID* id);
    // Appends a parameter (not deduplicated, value not clamped, change flag 1)
    // and answers its index.
    int addFloatParam(ParamID* id, float value, float min, float max);
    // Stores value into parameter index: NaN becomes 0, then the value is clamped
    // into the parameter's limits. An index at or past the parameter count does
    // nothing. The change is detected by the next update.
    void setParamFloat(unsigned int index, float value);
    // Current value of parameter index; the index must be valid (getParamIndex).
    float getParamFloat(int index) const { return (*paramValues)[index]; }
    // Number of parameters.
    int getParamCount() const { return paramValues->size(); }
    // Copies every current value into savedParamValues.
    void saveParam();
    // Copies the saved values back (as many as were saved), unclamped.
    void loadParam();

    // ---- Parts -------------------------------------------------------------

    // Stores opacity (unclamped) as the current opacity of part index; an index
    // outside the part list does nothing.
    void setPartsOpacity(int index, float opacity);
    // Current opacity of part index; 0 for an index outside the part list.
    float getPartsOpacity(int index);

    // ---- Look-ups (latest match wins; -1 when nothing matches) -------------

    // Position in baseDataList of the deformer whose own identifier is id.
    int getBaseDataIndex(BaseDataID* id);
    // Position in drawDataList of the drawable whose own identifier is id.
    int getDrawDataIndex(DrawDataID* id);
    // Position in partsDataList of the part whose identifier is id.
    int getPartsDataIndex(PartsDataID* id);
    // Replaces the deformer at index (not owned) when index is inside baseDataList
    // and data is not null. The slot gets a new context made by data (in the part of
    // the replaced one); the replaced deformer's context is deleted.
    void setBaseData(unsigned int index, IBaseData* data);

    // Deformer, deformer context, drawable, drawable context at a position that
    // the caller knows to be inside its list (from a look-up above or a loop).
    IBaseData* getBaseData(int index) { return (*baseDataList)[index]; }
    IBaseContext* getBaseContext(int index) { return (*baseContextList)[index]; }
    IDrawData* getDrawData(int index) { return (*drawDataList)[index]; }
    IDrawContext* getDrawContext(int index) { return (*drawContextList)[index]; }
    int getDrawDataCount() const { return drawDataList->size(); }

    // Allocation context in which parts, deformers and drawables create their
    // contexts for this model (their own blocks come from the temporary memory,
    // their buffers from this context's pages). Owned by the context.
    MemoryParam* getMemoryParam() { return memoryParam; }

    // ---- Fields, in design order -------------------------------------------

    // Forces every deformer and drawable to recompute in the next update (their
    // PivotManager::checkParamUpdated answers true while it is set). Set by the
    // constructor and at the end of init, cleared at the end of update.
    bool needSetup;
    // The facade that owns this context; not owned, may be null.
    AKinemoModel* model;
    // -1 until the first init, then incremented at the start of every init.
    // Parameter indices cached elsewhere (ParamPivots) are valid only for the
    // version they were looked up at.
    int initVersion;

    // The six parameter lists always have the same length; a parameter's position
    // in paramIDList is its index in all of them. All owned (the identifiers are
    // interned and not owned).
    LDVector<ParamID*>* paramIDList;   // identifier of each parameter
    LDVector<float>* paramValues;      // current value
    LDVector<float>* lastParamValues;  // value as seen by the latest update
    LDVector<float>* paramMinValues;   // lower limit
    LDVector<float>* paramMaxValues;   // upper limit
    // Copy made by saveParam; may be shorter than the other lists.
    LDVector<float>* savedParamValues;
    // Per parameter: 1 when the value changed since the previous update (or the
    // parameter is new), else 0. Read by PivotManager::checkParamUpdated.
    LDVector<char>* paramUpdatedFlags;
    // The latest index of each identifier in paramIDList, kept by addFloatParam and
    // emptied by release, so that getParamIndex needs no search. Owned.
    ParamIndexMap* paramIndexMap;
    // True only inside an update in which no flag of paramUpdatedFlags is set,
    // so that every object learns at once that its parameters did not change.
    // A parameter created during that update clears it.
    bool noParamChangedInUpdate;

    // Every deformer of the model, parents before children. The list is owned,
    // the deformers are not (the parts own them).
    LDVector<IBaseData*>* baseDataList;
    // Every drawable, in part order and within a part in file order. The list is
    // owned, the drawables are not.
    LDVector<IDrawData*>* drawDataList;
    // The parts in model order. The list is owned, the parts are not.
    LDVector<PartsData*>* partsDataList;
    // Runtime context of each deformer, same positions as baseDataList; owned
    // with its elements.
    LDVector<IBaseContext*>* baseContextList;
    // Runtime context of each drawable, same positions as drawDataList; owned
    // with its elements.
    LDVector<IDrawContext*>* drawContextList;
    // Runtime context of each part, same positions as partsDataList; owned with
    // its elements.
    LDVector<PartsDataContext*>* partsContextList;

    // Draw-order buckets, refilled by every update. One slot per draw-order value
    // of the process-wide range IDrawData::totalMinOrder ... totalMaxOrder (slot 0
    // is the lowest value): index of the first and of the last drawable with that
    // value, or NOT_USED_ORDER. Owned.
    LDVector<unsigned short>* drawOrderFirst;
    LDVector<unsigned short>* drawOrderLast;
    // Per drawable: index of the next drawable in the same bucket, or NO_NEXT. Owned.
    LDVector<unsigned short>* drawNext;
    // The slots of drawOrderFirst that the latest update filled, so that a frame
    // resets and visits only those, whatever the width of the range; draw sorts
    // them into ascending order. Owned.
    LDVector<int>* usedOrderSlots;
    // IDrawData::totalMinOrder when the bucket tables were last laid out; a range
    // that moved since lays them out anew.
    int drawOrderTableMin;

    // Scratch tables of the pivot code for the object being interpolated:
    // PivotManager::calcPivotIndexies writes the corner key-form indices (at most
    // PIVOT_TABLE_SIZE, then the terminator 0xFFFF) and the fractions of the
    // parameters that lie between pivots (then the terminator -1.0); the blending
    // functions of UtInterpolate read them right after. Valid only during that
    // one call sequence; not initialised.
    unsigned short tmpPivotTableIndices[PIVOT_TABLE_SIZE + 1];
    float tmpPivotWeights[10];

    // A position of baseDataList under the address of its deformer's own
    // identifier; baseDataIndexById holds one per deformer, ordered by address
    // and then by position, so that getBaseDataIndex finds the latest match by a
    // binary search instead of a scan (every deformer and mesh looks its parent
    // up once, which made a first frame quadratic in the deformer count).
    struct BaseDataIndexEntry {
        std::uintptr_t idAddress;
        int index;
    };
    // Owned; rebuilt by the first look-up after baseDataList changed (init,
    // setBaseData, release) or changed its size.
    LDVector<BaseDataIndexEntry>* baseDataIndexById;
    bool baseDataIndexValid;

    // Allocation context of everything this context creates; owned.
    MemoryParam* memoryParam;
    // Page holder of type MAIN named "ModelContext"; owned.
    MemoryHolderFixed* memoryHolderMain;
    // Page holder of type GPU named "ModelContext-GPU"; owned.
    MemoryHolderFixed* memoryHolderGPU;

    // Updates in a row, up to the latest, in which no parameter changed, nothing
    // had to be set up and nothing was printed. After QUIET_UPDATES_BEFORE_REPEAT
    // of them every object holds what an unchanged frame would compute again, so
    // an unchanged update only repeats each drawable's per-frame duties.
    int quietUpdateCount;
    // The process-wide draw-order range the draw-order lists were built for.
    int drawOrderMinBuilt;
    int drawOrderMaxBuilt;
    static const int QUIET_UPDATES_BEFORE_REPEAT = 2;

private:
    // Steps of init.
    void createPartContexts(ModelImpl* modelImpl, LDVector<IBaseData*>& pendingDeformers,
                            LDVector<IBaseContext*>& pendingContexts);
    void createDeformerContexts(PartsData* part, int partsIndex, LDVector<IBaseData*>& pendingDeformers,
                                LDVector<IBaseContext*>& pendingContexts);
    void createDrawableContexts(PartsData* part, int partsIndex);
    void orderDeformers(LDVector<IBaseData*>& pendingDeformers, LDVector<IBaseContext*>& pendingContexts);
    void addDefinedParams(ModelImpl* modelImpl);

    // Steps of update.
    bool canRepeatSettledFrame() const;
    void markChangedParams();
    void resetDrawOrder();
    void addToDrawOrder(int drawableIndex, int drawOrder);

    // Fills baseDataIndexById from baseDataList; false when memory ran out.
    bool buildBaseDataIndex();

    // Calls visit(drawable, context) for every drawable draw would draw, in drawing order.
    template <class Visit>
    void visitInDrawOrder(Visit visit);

    ModelContext(const ModelContext&) = delete;
    ModelContext& operator=(const ModelContext&) = delete;
};

}  // namespace kinemo
