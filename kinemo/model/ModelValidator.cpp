/*
 * Walks a loaded model tree part by part, each part's deformers before its drawables, and stops at
 * the first defect. Each step answers a bool that its caller passes straight up, while the text of
 * the defect stays in the shared problem buffer that fail writes. The loops register the object
 * under check with placeOf and then pick a function for its class by type number; drawables pass
 * the checks of their common base in between. The key-form count that checkPivotManager derives
 * from an object's pivots is the measure for all its key-value lists, so pivots come before those
 * lists.
 */
#include "kinemo/model/ModelValidator.h"

#include <climits>
#include <cstdarg>
#include <cstdio>

#include "kinemo/base/AffineEnt.h"
#include "kinemo/base/BDAffine.h"
#include "kinemo/base/BDBoxGrid.h"
#include "kinemo/base/IBaseData.h"
#include "kinemo/draw/DDTexture.h"
#include "kinemo/draw/IDrawData.h"
#include "kinemo/id/DrawDataID.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/id/PartsDataID.h"
#include "kinemo/model/ModelImpl.h"
#include "kinemo/model/PartsData.h"
#include "kinemo/param/ParamPivots.h"
#include "kinemo/param/PivotManager.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

namespace {

// A part without an identifier answers "", because a null pointer must not reach a %s conversion.
const char* partName(PartsData& part) {
    PartsDataID* id = part.getPartsDataID();
    return (id != nullptr) ? id->c_str() : "";
}

const char* drawableName(IDrawData& drawable) {
    DrawDataID* id = drawable.getDrawDataID();
    return (id != nullptr) ? id->c_str() : "";
}

const char* paramName(ParamPivots& pivots) {
    ParamID* id = pivots.getParamID();
    return (id != nullptr) ? id->c_str() : "";
}

// Counts a missing list as empty, so a loop over it runs zero times and a count comparison sees 0.
template <class T>
int sizeOf(const LDVector<T>* list) {
    return (list != nullptr) ? list->size() : 0;
}

}  // namespace

ModelValidator::ModelValidator() : drawableCount(0), place(), placePending(false) {
    problem[0] = '\0';
    placeText[0] = '\0';
}

// The answered buffer is still empty; writePlace fills it if a check fails. The same address
// serves every object, so a name kept from an earlier object would read as the current one. The
// part and drawable are only pointed at and must stay alive while the place is pending.
const char* ModelValidator::placeOf(int index, int partIndex, PartsData& part, IDrawData* drawable,
                                    bool isDrawable) {
    place.index = index;
    place.partIndex = partIndex;
    place.part = &part;
    place.drawable = drawable;
    place.isDrawable = isDrawable;
    placePending = true;
    placeText[0] = '\0';
    return placeText;
}

void ModelValidator::writePlace() {
    // One placeOf leads to at most one formatting; later problems of the same object find the text
    // ready.
    placePending = false;
    const char* partText = partName(*place.part);
    if (!place.isDrawable) {
        std::snprintf(placeText, sizeof(placeText), "deformer %d of part %d \"%s\"", place.index,
                      place.partIndex, partText);
    } else if (place.drawable == nullptr) {
        // A null entry has no identifier to ask for, so its index has to identify it.
        std::snprintf(placeText, sizeof(placeText), "drawable %d of part %d \"%s\"", place.index,
                      place.partIndex, partText);
    } else {
        std::snprintf(placeText, sizeof(placeText), "drawable %d \"%s\" of part %d \"%s\"", place.index,
                      drawableName(*place.drawable), place.partIndex, partText);
    }
}

bool ModelValidator::fail(const char* format, ...) {
    // Checks may call fail again on their way out; the earlier text wins, and the answer is false
    // either way.
    if (problem[0] != '\0') return false;
    // The arguments may point at placeText, which is written only now.
    if (placePending) writePlace();
    va_list arguments;
    va_start(arguments, format);
    // A text longer than PROBLEM_SIZE - 1 characters is cut and still terminated.
    std::vsnprintf(problem, sizeof(problem), format, arguments);
    va_end(arguments);
    // A problem is never recorded as "", which reads as none.
    if (problem[0] == '\0') std::snprintf(problem, sizeof(problem), "%s", "malformed model");
    return false;
}

bool ModelValidator::check(ModelImpl* root) {
    // Without this reset fail would keep the text of an earlier check and drop the new one.
    problem[0] = '\0';
    drawableCount = 0;
    // A check that passed leaves the place of its last object pending. That tree may be gone by
    // now, so fail must not format it, for instance when root is null.
    placePending = false;
    if (root == nullptr) return fail("the file holds no model record");
    return checkParts(*root);
}

// ---- The tree ----------------------------------------------------------------------

bool ModelValidator::checkParts(ModelImpl& root) {
    LDVector<PartsData*>* parts = root.getPartsDataList();
    for (int i = 0; i < sizeOf(parts); ++i) {
        PartsData* part = (*parts)[i];
        // The message uses the bare index because placeOf needs an existing part.
        if (part == nullptr) return fail("part %d is missing or not a part record", i);
        if (!checkPart(*part, i)) return false;
    }
    return true;
}

bool ModelValidator::checkPart(PartsData& part, int partIndex) {
    // A defect among the deformers ends the part here, and its drawables are not looked at.
    return checkDeformers(part, partIndex) && checkDrawables(part, partIndex);
}

bool ModelValidator::checkDeformers(PartsData& part, int partIndex) {
    LDVector<IBaseData*>* deformers = part.getBaseDataList();
    for (int j = 0; j < sizeOf(deformers); ++j) {
        // The place is registered before the null test so that the message for a null entry can
        // already name it.
        const char* name = placeOf(j, partIndex, part, nullptr, false);
        IBaseData* deformer = (*deformers)[j];
        if (deformer == nullptr) return fail("%s is missing or not a deformer record", name);

        // The function found here casts the deformer to its class, which is valid only because the
        // type number selected it.
        DeformerCheck checkOfType = deformerCheckFor(deformer->getType());
        if (checkOfType == nullptr)
            return fail("%s is of type %d, which has no checks", name, deformer->getType());
        if (!checkOfType(*this, *deformer, name)) return false;
    }
    return true;
}

bool ModelValidator::checkDrawables(PartsData& part, int partIndex) {
    LDVector<IDrawData*>* drawables = part.getDrawDataList();
    for (int j = 0; j < sizeOf(drawables); ++j) {
        IDrawData* drawable = (*drawables)[j];
        // The drawable may still be null here; writePlace then picks the wording without an
        // identifier.
        const char* name = placeOf(j, partIndex, part, drawable, true);
        if (drawable == nullptr) return fail("%s is missing or not a drawable record", name);

        // The count runs on across all parts and rises before the comparison, so drawable 65535
        // passes and the next one fails. It starts at 1, unlike the index in the name, which
        // starts at 0 in each part.
        if (++drawableCount > MAX_DRAWABLE_COUNT) {
            return fail("%s is drawable number %d; a model holds at most %d", name, drawableCount,
                        MAX_DRAWABLE_COUNT);
        }
        // Set by the base checks and handed to the class check, which therefore need not walk the
        // pivots again.
        int keyFormCount = 0;
        if (!checkDrawableBase(*drawable, name, &keyFormCount)) return false;

        DrawableCheck checkOfType = drawableCheckFor(drawable->getType());
        if (checkOfType == nullptr)
            return fail("%s is of type %d, which has no checks", name, drawable->getType());
        if (!checkOfType(*this, *drawable, name, keyFormCount)) return false;
    }
    return true;
}

bool ModelValidator::checkDrawableBase(IDrawData& drawable, const char* name, int* keyFormCount) {
    // Must come first, since it yields the count for the two lists below. That count is at least 1
    // on success, so a drawable with a missing draw-order or opacity list fails, whereas a
    // deformer may lack its opacity list.
    if (!checkPivotManager(name, drawable.getPivotManager(), keyFormCount)) return false;
    if (!checkKeyValueCount(name, "draw-order keys", sizeOf(drawable.getPivotDrawOrder()), *keyFormCount)) {
        return false;
    }
    if (!checkKeyValueCount(name, "opacity keys", sizeOf(drawable.getPivotOpacity()), *keyFormCount))
        return false;
    return checkDrawOrders(drawable, name);
}

bool ModelValidator::checkDrawOrders(IDrawData& drawable, const char* name) {
    LDVector<int>* drawOrders = drawable.getPivotDrawOrder();
    for (int k = 0; k < sizeOf(drawOrders); ++k) {
        int drawOrder = (*drawOrders)[k];
        // Both limits are allowed values: 500000 passes and 500001 fails.
        if (drawOrder < MIN_DRAW_ORDER || drawOrder > MAX_DRAW_ORDER) {
            return fail("%s: draw-order key %d is %d, outside %d ... %d", name, k, drawOrder, MIN_DRAW_ORDER,
                        MAX_DRAW_ORDER);
        }
    }
    return true;
}

// ---- Building blocks ---------------------------------------------------------------

bool ModelValidator::checkPivotManager(const char* name, PivotManager* pivotManager, int* keyFormCount) {
    *keyFormCount = 0;
    if (pivotManager == nullptr) return fail("%s has no pivot manager", name);

    // An object without parameters has one key form, its only shape. With parameters of 3 and 2
    // pivots the product becomes 6, and each key-value list needs 6 entries.
    int product = 1;
    for (int i = 0; i < pivotManager->getParamPivotsCount(); ++i) {
        ParamPivots* pivots = pivotManager->getParamPivots(i);
        if (pivots == nullptr)
            return fail("%s: pivots of parameter %d are missing or not a pivot record", name, i);

        const int pivotCount = pivots->getPivotCount();
        // This must precede the overflow test below, which divides by pivotCount.
        if (pivotCount < 1) {
            return fail("%s: parameter %d \"%s\" has %d pivots; it needs at least one", name, i,
                        paramName(*pivots), pivotCount);
        }
        // A missing value array is reported as 0 values, whatever count the record gives.
        if (pivots->getPivotValues() == nullptr || pivots->getPivotValueCount() != pivotCount) {
            return fail("%s: parameter %d \"%s\" has %d pivots but %d pivot values", name, i,
                        paramName(*pivots), pivotCount,
                        pivots->getPivotValues() == nullptr ? 0 : pivots->getPivotValueCount());
        }
        // Tested before multiplying, because signed overflow is undefined. For a product of 65536
        // and 32768 pivots, INT_MAX / 32768 is 65535, so the step that would reach 2^31 is
        // refused.
        if (product > INT_MAX / pivotCount) return fail("%s: the number of key forms overflows", name);
        product *= pivotCount;
    }
    // One test after the loop is enough: each factor is at least 1, so the product never shrinks
    // again. On any failure the caller's count stays 0.
    if (product > MAX_KEY_FORM_COUNT) return fail("%s has more than %d key forms", name, MAX_KEY_FORM_COUNT);
    *keyFormCount = product;
    return true;
}

bool ModelValidator::checkKeyValueCount(const char* name, const char* what, int entryCount,
                                        int keyFormCount) {
    if (entryCount == keyFormCount) return true;
    return fail("%s: %s hold %d entries for %d key forms", name, what, entryCount, keyFormCount);
}

bool ModelValidator::checkDeformerOpacity(IBaseData& deformer, const char* name, int keyFormCount) {
    LDVector<float>* opacities = deformer.getPivotOpacity();
    // Only a missing list is excused. A list that is present but empty has 0 entries and fails, as
    // there is at least one key form.
    if (opacities == nullptr) return true;
    return checkKeyValueCount(name, "opacity keys", opacities->size(), keyFormCount);
}

// ---- Dispatch by class ---------------------------------------------------------------

ModelValidator::DeformerCheck ModelValidator::deformerCheckFor(int type) {
    // Each case must return the function that casts to the class owning that type number; the
    // compiler cannot check the pairing.
    switch (type) {
        case BDAffine::TYPE_AFFINE:
            return &ModelValidator::checkRotationDeformer;
        case BDBoxGrid::TYPE_BOX_GRID:
            return &ModelValidator::checkWarpDeformer;
        default:
            // The caller turns null into a problem, so an unlisted type ends the check.
            return nullptr;
    }
}

ModelValidator::DrawableCheck ModelValidator::drawableCheckFor(int type) {
    switch (type) {
        case DDTexture::TYPE_DD_TEXTURE:
            return &ModelValidator::checkTexture;
        default:
            return nullptr;
    }
}

// ---- Per-class checks ----------------------------------------------------------------

bool ModelValidator::checkTexture(ModelValidator& validator, IDrawData& drawable, const char* name,
                                  int keyFormCount) {
    // Valid because drawableCheckFor answers this function for TYPE_DD_TEXTURE alone.
    DDTexture& mesh = static_cast<DDTexture&>(drawable);
    const int numPts = mesh.getNumPoints();
    const int numPolygons = mesh.getNumPolygons();
    const int pointFloatCount = mesh.getPointFloatCount();
    // A negative float count marks a vertex count that cannot be used. It has to be ruled out
    // before the array lengths below are compared with it.
    if (pointFloatCount < 0) return validator.fail("%s: vertex count %d is out of range", name, numPts);
    // Keeps the multiplication by 3 within an int: INT_MAX / 3 is 715827882, which gives
    // 2147483646 indices.
    if (numPolygons < 0 || numPolygons > INT_MAX / 3) {
        return validator.fail("%s: triangle count %d is out of range", name, numPolygons);
    }

    // Triangles.
    const int indexCount = 3 * numPolygons;
    // A null index array is accepted only for a mesh without triangles.
    if (mesh.getIndexArrayCount() != indexCount ||
        (indexCount > 0 && mesh.getIndexArray(nullptr) == nullptr)) {
        return validator.fail("%s: the index array holds %d indices for %d triangles", name,
                              mesh.getIndexArray(nullptr) == nullptr ? 0 : mesh.getIndexArrayCount(),
                              numPolygons);
    }
    const unsigned short* indices = mesh.getIndexArray(nullptr);
    // The mesh found its largest index as it read them; only a mesh with an
    // index out of range is walked to name the first one.
    if (indexCount > 0 && static_cast<int>(mesh.getLargestIndex()) >= numPts) {
        for (int k = 0; k < indexCount; ++k) {
            // With 4 vertices, index 3 passes and index 4 fails; with none, every index fails.
            if (indices[k] >= numPts) {
                return validator.fail("%s: index %d is %d, not below the vertex count %d", name, k,
                                      indices[k], numPts);
            }
        }
    }

    // Vertices, one array per key form.
    LDVector<float*>* keyForms = mesh.getPivotPoints();
    // After this the list has exactly one entry per key form, and the loop only has to look for
    // null entries.
    if (!validator.checkKeyValueCount(name, "vertex key forms", sizeOf(keyForms), keyFormCount)) return false;
    for (int k = 0; k < sizeOf(keyForms); ++k) {
        if ((*keyForms)[k] == nullptr) {
            return validator.fail("%s: vertex key form %d is missing or does not hold %d floats", name, k,
                                  pointFloatCount);
        }
    }

    // Texture coordinates.
    const int uvsCount = (mesh.getUvs() == nullptr) ? 0 : mesh.getUvsCount();
    // The mesh has one coordinate array for all key forms, so it is compared once with the float
    // count of a single vertex array. A missing array counts as 0 and passes only if that float
    // count is 0 too.
    if (uvsCount != pointFloatCount) {
        return validator.fail("%s: the texture coordinates hold %d floats for %d vertices", name, uvsCount,
                              numPts);
    }
    return true;
}

bool ModelValidator::checkRotationDeformer(ModelValidator& validator, IBaseData& deformer, const char* name) {
    BDAffine& affine = static_cast<BDAffine&>(deformer);
    int keyFormCount = 0;
    // A static function is called through a plain pointer, so the shared state, including the
    // recorded problem, is reached through validator.
    if (!validator.checkPivotManager(name, affine.getPivotManager(), &keyFormCount)) return false;
    LDVector<AffineEnt*>* keyValues = affine.getAffines();
    if (!validator.checkKeyValueCount(name, "key values", sizeOf(keyValues), keyFormCount)) return false;
    for (int k = 0; k < sizeOf(keyValues); ++k) {
        if ((*keyValues)[k] == nullptr) return validator.fail("%s: key value %d is missing", name, k);
    }
    return validator.checkDeformerOpacity(deformer, name, keyFormCount);
}

bool ModelValidator::checkWarpDeformer(ModelValidator& validator, IBaseData& deformer, const char* name) {
    BDBoxGrid& grid = static_cast<BDBoxGrid&>(deformer);
    const int pointCount = BDBoxGrid::gridPointCount(grid.getCol(), grid.getRow());
    // A negative answer means the cell counts give no usable grid. A grid of 2 x 3 cells has 3 * 4
    // = 12 points, so each of its key forms holds 24 floats.
    if (pointCount < 0) {
        return validator.fail("%s: a grid of %d x %d cells is out of range", name, grid.getCol(),
                              grid.getRow());
    }
    int keyFormCount = 0;
    if (!validator.checkPivotManager(name, grid.getPivotManager(), &keyFormCount)) return false;
    LDVector<float*>* grids = grid.getPivotPoints();
    if (!validator.checkKeyValueCount(name, "grid key forms", sizeOf(grids), keyFormCount)) return false;
    // A grid array of another length was dropped while reading and left a null entry.
    for (int k = 0; k < sizeOf(grids); ++k) {
        if ((*grids)[k] == nullptr) {
            return validator.fail("%s: grid key form %d is missing or does not hold %d floats", name, k,
                                  2 * pointCount);
        }
    }
    return validator.checkDeformerOpacity(deformer, name, keyFormCount);
}

}  // namespace kinemo
