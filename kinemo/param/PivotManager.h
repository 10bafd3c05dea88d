#pragma once

#include "kinemo/io/ISerializableV2.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class BReader;
class MemoryParam;
class ModelContext;
class ParamPivots;

// The pivots of every parameter that one deformer or drawable depends on, and
// the per-frame search that turns the current parameter values into the corner
// key forms and fractions the blending code mixes.
//
// The order of the list fixes the layout of the object's key forms: with pivot
// counts c0, c1, c2, ... the key form for pivot indices (i0, i1, i2, ...) lies at
// flat index i0 + c0 * (i1 + c1 * (i2 + ...)), the first parameter varying
// fastest; there are c0 * c1 * c2 * ... key forms.
//
// The search results are stored in the ParamPivots records themselves, so one
// model definition must not be updated for two model contexts at the same time.
// Read from the model file (class number 66) or built in code with initDirect.
class PivotManager : public ISerializableV2 {
public:
    // Class number of this record in the model file.
    static constexpr int CLASS_NO = 66;
    // Most parameters that can lie between pivots at once: the corner table holds
    // 2^MAX_INTERPOLATION_COUNT = PIVOT_TABLE_SIZE entries.
    static constexpr int MAX_INTERPOLATION_COUNT = 6;

    // No list (paramPivotsList null).
    PivotManager();
    // Deletes the ParamPivots from the last to the first, then the list.
    virtual ~PivotManager();

    // Reads paramPivotsList (an object: an array of ParamPivots). An element of
    // another kind arrives as a null entry; an object of another kind in place of
    // the array leaves the list null.
    virtual void readV2(BReader& reader, MemoryParam* memParam) override;

    // For objects built in code: an empty list with its storage from memParam.
    void initDirect(MemoryParam* memParam);
    // Appends pivots (owned from now on) to the list made by initDirect or read
    // from the file. Without a list, one is made first in the temporary memory.
    void addParamPivots(ParamPivots* pivots);

    // Number of parameters (0 without a list).
    int getParamPivotsCount() const;
    // Pivots of parameter i (0 <= i < getParamPivotsCount()); not owned by the
    // caller; may be null in a list read from a damaged file.
    ParamPivots* getParamPivots(int i) const { return (*paramPivotsList)[i]; }
    // Number of key forms (the product of all pivot counts; 1 without parameters),
    // or -1 when a count is not positive or the product does not fit in an int.
    int calcKeyFormCount() const;

    // Whether the object has to be blended again this frame: always while
    // ctx.needSetup is set, otherwise when the change flag of any of its
    // parameters is set. Looks parameter indices up without caching them.
    bool checkParamUpdated(ModelContext& ctx) const;

    // Locates every parameter's current value among its pivots (see
    // ParamPivots::locate) and answers how many lie strictly between two pivots.
    // Sets *outOfRange when any value lies outside its pivot range; never clears
    // it. Caches the parameter indices for ctx.initVersion.
    int calcPivotValue(ModelContext& ctx, bool* outOfRange);

    // From the results of the calcPivotValue just before, writes the corner table
    // and the fraction list. With n = min(interpolationCount,
    // MAX_INTERPOLATION_COUNT): indexTable[k], k < 2^n, is the flat key index of
    // the corner that takes the upper pivot of the m-th between-pivot parameter
    // exactly when bit m of k is set; indexTable[2^n] = 0xFFFF. tTable[m] is that
    // parameter's fraction, tTable[n] = -1.0. indexTable needs PIVOT_TABLE_SIZE + 1
    // entries, tTable MAX_INTERPOLATION_COUNT + 1 (the model context has 10).
    // More than MAX_INTERPOLATION_COUNT parameters between pivots print a message;
    // the ones past the limit are then taken on their lower pivot.
    void calcPivotIndexies(unsigned short* indexTable, float* tTable, int interpolationCount);

    // The number of between-pivot parameters the tables above really hold for a
    // calcPivotValue result: at most MAX_INTERPOLATION_COUNT.
    static int tableInterpolationCount(int interpolationCount);

private:
    static void printTableOverflow(int cornerCount);
    void deleteParamPivotsList();

    // The pivots of each parameter, in model-file order; owned with its elements
    // (deleted from the last to the first, then the list); null before readV2 or
    // initDirect.
    LDVector<ParamPivots*>* paramPivotsList;

    PivotManager(const PivotManager&) = delete;
    PivotManager& operator=(const PivotManager&) = delete;
};

}  // namespace kinemo
