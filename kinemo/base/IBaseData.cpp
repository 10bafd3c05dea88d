/*
 * Reads the fields that all deformer records share and blends a deformer's opacity into its
 * context. Identifiers are read first and opacity keys last, with the subclass's own fields
 * between the two calls.
 */
#include "kinemo/base/IBaseData.h"

#include "kinemo/base/IBaseContext.h"
#include "kinemo/id/BaseDataID.h"
#include "kinemo/io/BReader.h"
#include "kinemo/param/UtInterpolate.h"

namespace kinemo {

namespace {

// First format version whose deformers carry opacity keys.
const int FIRST_VERSION_WITH_DEFORMER_OPACITY = 10;

}  // namespace

IBaseData::IBaseData() : baseDataID(nullptr), targetBaseDataID(nullptr), pivotOpacity(nullptr) {}

IBaseData::~IBaseData() {
    delete pivotOpacity;
}

void IBaseData::readV2(BReader& reader, MemoryParam* memParam) {
    (void)memParam;  // identifiers are interned, not allocated per read
    baseDataID = reader.readBaseDataID();
    targetBaseDataID = reader.readBaseDataID();
}

void IBaseData::readV2_opacity(BReader& reader, MemoryParam* memParam) {
    // Older files hold no array here, so reading one would consume bytes that belong to whatever
    // follows.
    if (reader.getFormatVersion() < FIRST_VERSION_WITH_DEFORMER_OPACITY) return;
    setPivotOpacity(reader.readArrayFloatAsVector(memParam));
}

void IBaseData::interpolateOpacity(ModelContext& ctx, PivotManager* pivotManager, IBaseContext* context,
                                   bool* outOfRange) {
    if (pivotOpacity == nullptr) {
        // This path leaves *outOfRange untouched, so a parameter outside its pivots goes
        // unreported by this call.
        context->interpolatedOpacity = 1.0f;
        return;
    }
    context->interpolatedOpacity =
        UtInterpolate::interpolateFloat(ctx, *pivotManager, outOfRange, *pivotOpacity);
}

void IBaseData::blendOpacity(ModelContext& ctx, int n, IBaseContext* context) {
    context->interpolatedOpacity =
        (pivotOpacity == nullptr) ? 1.0f : UtInterpolate::blendFloat(ctx, n, *pivotOpacity);
}

void IBaseData::setPivotOpacity(LDVector<float>* opacities) {
    // Passing the list already held must not delete it, or the field would point at freed memory.
    if (opacities == pivotOpacity) return;
    delete pivotOpacity;
    pivotOpacity = opacities;
}

}  // namespace kinemo
