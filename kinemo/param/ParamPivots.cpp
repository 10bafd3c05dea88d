#include "kinemo/param/ParamPivots.h"

#include <cmath>
#include <cstring>

#include "kinemo/io/BReader.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/CachedIndex.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/param/DEF.h"

namespace kinemo {

ParamPivots::ParamPivots()
    : pivotCount(0),
      paramID(nullptr),
      pivotValues(nullptr),
      pivotValueCount(0),
      cachedParamIndex(INDEX_NOT_LOOKED_UP),
      cachedInitVersion(-1),
      currentPivotIndex(0),
      currentT(0.0f) {}

ParamPivots::~ParamPivots() {
    freePivotValues();
}

void ParamPivots::freePivotValues() {
    UtMemory::free_exe(pivotValues);
    pivotValues = nullptr;
    pivotValueCount = 0;
}

void ParamPivots::readV2(BReader& reader, MemoryParam* memParam) {
    paramID = reader.readParamID();
    pivotCount = reader.readInt();
    freePivotValues();
    // pivotCount is what the key-form layout uses; the array's own count is kept
    // so that a file whose array is shorter can be told apart and rejected.
    pivotValues = reader.readFloatArrayObject(memParam, &pivotValueCount);
}

void ParamPivots::initDirect(MemoryParam* memParam, ParamID* id, const float* values, int count) {
    freePivotValues();
    paramID = id;
    pivotCount = 0;
    cachedParamIndex = INDEX_NOT_LOOKED_UP;
    if (count <= 0) return;
    pivotValues = (float*)UtMemory::malloc_exe(memParam, (unsigned int)count * sizeof(float));
    if (pivotValues == nullptr) return;
    memcpy(pivotValues, values, (size_t)count * sizeof(float));
    pivotCount = count;
    pivotValueCount = count;
}

int ParamPivots::lookUpParamIndex(ModelContext& ctx) const {
    if (cachedInitVersion == ctx.initVersion && cachedParamIndex != INDEX_NOT_LOOKED_UP)
        return cachedParamIndex;
    return ctx.getParamIndex(paramID);
}

int ParamPivots::cacheParamIndex(ModelContext& ctx) {
    if (cachedInitVersion != ctx.initVersion) cachedParamIndex = INDEX_NOT_LOOKED_UP;
    if (cachedParamIndex == INDEX_NOT_LOOKED_UP) {
        cachedParamIndex = ctx.getParamIndex(paramID);
        cachedInitVersion = ctx.initVersion;
    }
    return cachedParamIndex;
}

void ParamPivots::setResult(int pivotIndex, float t) {
    currentPivotIndex = pivotIndex;
    currentT = t;
}

bool ParamPivots::locate(float value, bool* outOfRange) {
    if (pivotCount <= 0) {
        setResult(-1, 0.0f);
        return false;
    }
    if (pivotCount == 1) {
        locateOnSinglePivot(value, outOfRange);
        return false;
    }
    return locateAmongPivots(value, outOfRange);
}

void ParamPivots::locateOnSinglePivot(float value, bool* outOfRange) {
    const float pivot = pivotValues[0];
    if (value <= pivot - DEF::GOSA || value >= pivot + DEF::GOSA) *outOfRange = true;
    setResult(0, 0.0f);
}

bool ParamPivots::locateAmongPivots(float value, bool* outOfRange) {
    const float* pivots = pivotValues;
    if (value < pivots[0] - DEF::GOSA) {
        *outOfRange = true;
        setResult(0, 0.0f);
        return false;
    }
    if (value < pivots[0] + DEF::GOSA) {
        setResult(0, 0.0f);
        return false;
    }
    for (int k = 1; k < pivotCount; ++k) {
        const float pivot = pivots[k];
        if (value < pivot + DEF::GOSA) {
            if (value > pivot - DEF::GOSA) {
                setResult(k, 0.0f);
                return false;
            }
            const float lower = pivots[k - 1];
            const float t = (value - lower) / (pivot - lower);
            // Pivots that are not numbers, or so far apart that their difference
            // overflows, give no fraction: the value is then taken on the lower pivot
            // rather than handing NaN to the blends (an integer blend of NaN is undefined).
            if (std::isnan(t)) {
                setResult(k - 1, 0.0f);
                return false;
            }
            setResult(k - 1, t);
            return true;
        }
    }
    // Beyond the last pivot: clamped to it.
    *outOfRange = true;
    setResult(pivotCount - 1, 0.0f);
    return false;
}

}  // namespace kinemo
