#pragma once

#include "kinemo/io/ISerializableV2.h"

namespace kinemo {

class BReader;
class MemoryParam;
class ModelContext;
class ParamID;

// The pivots of one parameter for one deformer or drawable: the ascending
// parameter values at which that object stores a key form, and the result of
// the latest search for the parameter's current value among them.
//
// Read from the model file (class number 67) or built in code with initDirect.
// Owned by the PivotManager whose list holds it.
class ParamPivots : public ISerializableV2 {
public:
    // Class number of this record in the model file.
    static constexpr int CLASS_NO = 67;

    // No pivots, no parameter, index not looked up, result index 0 and t 0.
    ParamPivots();
    // Frees pivotValues.
    virtual ~ParamPivots();

    // Reads paramID (an object: a parameter identifier), pivotCount (an int) and
    // pivotValues (an object: a float array). A field whose object is of another
    // kind stays null; pivotValueCount tells how many values really arrived.
    virtual void readV2(BReader& reader, MemoryParam* memParam) override;

    // For pivots built in code: names the parameter and copies count ascending
    // values into a new array allocated from memParam (null: the temporary memory).
    // Replaces and frees values set before.
    void initDirect(MemoryParam* memParam, ParamID* id, const float* values, int count);

    // Number of pivots; the key-form grid has this extent along this parameter.
    int getPivotCount() const { return pivotCount; }
    // The parameter; interned, not owned; null when the file gave none.
    ParamID* getParamID() const { return paramID; }
    // The pivot values, pivotValueCount of them; owned; null when the file gave none.
    const float* getPivotValues() const { return pivotValues; }
    // Number of floats in pivotValues as allocated (a consistent record has
    // exactly pivotCount of them).
    int getPivotValueCount() const { return pivotValueCount; }

    // Result of the latest locate: the pivot the value lies on, or the lower of
    // the two it lies between; -1 when there are no pivots.
    int getCurrentPivotIndex() const { return currentPivotIndex; }
    // Result of the latest locate: 0 on a pivot (or clamped to an end pivot),
    // otherwise the fraction (0 ... 1) from pivot currentPivotIndex to the next.
    float getCurrentT() const { return currentT; }

    // Index of the parameter in ctx's parameter store, looked up again when the
    // cached one is missing or belongs to an earlier build of ctx; nothing is
    // stored. ctx creates the parameter if it does not have it yet.
    int lookUpParamIndex(ModelContext& ctx) const;
    // Same, but remembers the answer together with ctx.initVersion.
    int cacheParamIndex(ModelContext& ctx);

    // Locates value among the pivots and stores the result in currentPivotIndex
    // and currentT. A value more than DEF::GOSA outside the pivot range is clamped
    // to the nearest end pivot and sets *outOfRange (never cleared here). Answers
    // true when the value lies strictly between two pivots. Where pivots that are
    // not numbers (or that overflow when subtracted) leave no fraction, the value
    // is taken on the lower pivot.
    bool locate(float value, bool* outOfRange);

private:
    void freePivotValues();
    void locateOnSinglePivot(float value, bool* outOfRange);
    bool locateAmongPivots(float value, bool* outOfRange);
    void setResult(int pivotIndex, float t);

    // Number of pivots as the file states it.
    int pivotCount;
    // The parameter; interned, not owned; null when not set.
    ParamID* paramID;
    // pivotValueCount ascending pivot values; owned raw array (UtMemory::free_exe);
    // null when not set.
    float* pivotValues;
    // Number of floats in pivotValues (0 when it is null).
    int pivotValueCount;
    // Index in the model context's parameter store; -2 when not looked up.
    int cachedParamIndex;
    // ModelContext::initVersion at the time cachedParamIndex was looked up; -1 before.
    int cachedInitVersion;
    int currentPivotIndex;
    float currentT;

    ParamPivots(const ParamPivots&) = delete;
    ParamPivots& operator=(const ParamPivots&) = delete;
};

}  // namespace kinemo
