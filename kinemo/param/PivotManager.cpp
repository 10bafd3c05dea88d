/*
 * Turns the current parameter values of a model context into the key-form corners and fractions
 * that the blends in UtInterpolate mix. calcPivotValue has each ParamPivots locate its parameter's
 * value and keep the result in itself; calcPivotIndexies then reads those results back, so it must
 * follow calcPivotValue with no other search on the same records in between. checkParamUpdated
 * stands apart from that pair: it reads only flags and stores nothing. Both calcKeyFormCount and
 * the index table treat the list order as the key-form layout, so reordering the list changes
 * which key form an index means.
 */
#include "kinemo/param/PivotManager.h"

#include <climits>

#include "kinemo/Kinemo.h"
#include "kinemo/io/BReader.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/param/ParamPivots.h"
#include "kinemo/util/UtDebug.h"

namespace kinemo {

// calcPivotIndexies fills up to 1 << MAX_INTERPOLATION_COUNT entries but tests for overflow
// against PIVOT_TABLE_SIZE, so the two constants must change together.
static_assert((1 << PivotManager::MAX_INTERPOLATION_COUNT) == PIVOT_TABLE_SIZE,
              "the corner table holds 2^MAX_INTERPOLATION_COUNT entries");

namespace {

// Value of parameter index in ctx, 0 for an index outside the store.
float paramValueAt(const ModelContext& ctx, int index) {
    if (index < 0 || index >= ctx.paramValues->size()) return 0.0f;
    return (*ctx.paramValues)[index];
}

// Only a flag of exactly 1 counts as changed; an index outside the store counts as unchanged.
bool paramChangedAt(const ModelContext& ctx, int index) {
    if (index < 0 || index >= ctx.paramUpdatedFlags->size()) return false;
    return (*ctx.paramUpdatedFlags)[index] == 1;
}

// 2^n for the overflow message, saturated at INT_MAX.
int cornerCountOf(int n) {
    if (n < 0) return 1;
    // 1 << 31 does not fit in an int, so the shift stops at n = 30.
    if (n >= 31) return INT_MAX;
    return 1 << n;
}

}  // namespace

PivotManager::PivotManager() : paramPivotsList(nullptr) {}

PivotManager::~PivotManager() {
    deleteParamPivotsList();
}

void PivotManager::deleteParamPivotsList() {
    if (paramPivotsList == nullptr) return;
    for (int i = paramPivotsList->size() - 1; i >= 0; --i) delete (*paramPivotsList)[i];
    delete paramPivotsList;
    // Null again, so that readV2, initDirect and the destructor can each call this whether or not
    // a list exists.
    paramPivotsList = nullptr;
}

void PivotManager::readV2(BReader& reader, MemoryParam* memParam) {
    deleteParamPivotsList();
    ObjectPattern pivotsPattern = ObjectPattern::record(ParamPivots::CLASS_NO);
    paramPivotsList = reader.readRecordVector<ParamPivots>(memParam, pivotsPattern);
}

void PivotManager::initDirect(MemoryParam* memParam) {
    deleteParamPivotsList();
    paramPivotsList = new (memParam) LDVector<ParamPivots*>(memParam);
}

void PivotManager::addParamPivots(ParamPivots* pivots) {
    if (paramPivotsList == nullptr)
        paramPivotsList = new (UtMemory::tmpMemoryParam) LDVector<ParamPivots*>(UtMemory::tmpMemoryParam);
    if (paramPivotsList != nullptr) paramPivotsList->push_back(pivots);
}

int PivotManager::getParamPivotsCount() const {
    return (paramPivotsList == nullptr) ? 0 : paramPivotsList->size();
}

int PivotManager::calcKeyFormCount() const {
    int keyFormCount = 1;
    for (int i = 0; i < getParamPivotsCount(); ++i) {
        const ParamPivots* pivots = (*paramPivotsList)[i];
        if (pivots == nullptr) return -1;
        int pivotCount = pivots->getPivotCount();
        // Dividing first finds the overflow before it happens: with 65536 key forms so far and
        // 32768 pivots, INT_MAX / 32768 is 65535, which is less than 65536, so the answer is -1.
        if (pivotCount <= 0 || keyFormCount > INT_MAX / pivotCount) return -1;
        keyFormCount *= pivotCount;
    }
    return keyFormCount;
}

bool PivotManager::checkParamUpdated(ModelContext& ctx) const {
    // Tested before noParamChangedInUpdate, so a pending setup forces a blend even when no
    // parameter changed.
    if (ctx.needSetup) return true;
    if (ctx.noParamChangedInUpdate) return false;
    for (int i = getParamPivotsCount() - 1; i >= 0; --i) {
        const ParamPivots* pivots = (*paramPivotsList)[i];
        if (paramChangedAt(ctx, pivots->lookUpParamIndex(ctx))) return true;
    }
    return false;
}

int PivotManager::calcPivotValue(ModelContext& ctx, bool* outOfRange) {
    int betweenCount = 0;
    for (int i = 0; i < getParamPivotsCount(); ++i) {
        ParamPivots* pivots = (*paramPivotsList)[i];
        float value = paramValueAt(ctx, pivots->cacheParamIndex(ctx));
        if (pivots->locate(value, outOfRange)) ++betweenCount;
    }
    return betweenCount;
}

// UtInterpolate::locateCorners hands this number to the blends, so they read just the corners that
// calcPivotIndexies filled: 8 parameters between pivots give 6, hence 64 corners.
int PivotManager::tableInterpolationCount(int interpolationCount) {
    if (interpolationCount < 0) return 0;
    return (interpolationCount > MAX_INTERPOLATION_COUNT) ? MAX_INTERPOLATION_COUNT : interpolationCount;
}

void PivotManager::printTableOverflow(int cornerCount) {
    UtDebug::println("=================================================");
    UtDebug::print("Over the interpolation buffer size :: %d\n ", cornerCount);
    UtDebug::println("please enlarge Kinemo / PIVOT_TABLE_SIZE ");
    UtDebug::println("=================================================");
}

void PivotManager::calcPivotIndexies(unsigned short* indexTable, float* tTable, int interpolationCount) {
    if (cornerCountOf(interpolationCount) > PIVOT_TABLE_SIZE)
        printTableOverflow(cornerCountOf(interpolationCount));

    // Parameters between pivots past the table's limit are taken on their lower pivot.
    const int tableCount = tableInterpolationCount(interpolationCount);
    const int cornerCount = 1 << tableCount;
    // Cleared because the loop below adds each parameter's share to every entry.
    for (int k = 0; k < cornerCount; ++k) indexTable[k] = 0;

    // Index sums wrap in 16 bits; unsigned arithmetic keeps that well defined.
    unsigned int stride = 1;
    int bit = 1;
    int betweenIndex = 0;
    // Example: pivot counts 3 and 4, results (index 1, t 0.25) and (index 2, t 0.5). The first
    // parameter adds 1 or 2 at stride 1, the second 6 or 9 at stride 3, giving indexTable 7, 8,
    // 10, 11, 0xFFFF and tTable 0.25, 0.5, -1.
    for (int i = 0; i < getParamPivotsCount(); ++i) {
        const ParamPivots* pivots = (*paramPivotsList)[i];
        const unsigned int lowerIndex = (unsigned int)pivots->getCurrentPivotIndex();
        const float t = pivots->getCurrentT();
        // Such a parameter shifts all corners alike and uses up neither a bit of k nor a slot of
        // tTable.
        if (t == 0.0f || betweenIndex >= tableCount) {
            for (int k = 0; k < cornerCount; ++k)
                indexTable[k] = (unsigned short)(indexTable[k] + stride * lowerIndex);
        } else {
            for (int k = 0; k < cornerCount; ++k) {
                // lowerIndex + 1 is still a pivot, because locate gives a nonzero fraction only
                // together with an index below the last one.
                unsigned int pivotIndex = ((k / bit) & 1) ? lowerIndex + 1 : lowerIndex;
                indexTable[k] = (unsigned short)(indexTable[k] + stride * pivotIndex);
            }
            tTable[betweenIndex++] = t;
            bit *= 2;
        }
        // Grows for parameters lying on a pivot too, since they still take up a dimension of the
        // key-form grid.
        stride *= (unsigned int)pivots->getPivotCount();
    }
    indexTable[cornerCount] = 0xFFFF;
    tTable[betweenIndex] = -1.0f;
}

}  // namespace kinemo
