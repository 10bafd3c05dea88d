#pragma once

namespace kinemo {

class IBaseData;
class IDrawData;
class ModelImpl;
class PartsData;
class PivotManager;

// Checks a model tree read from a file before a model takes it. The object
// stream already answers null for a field that received an object of another
// kind; what is left to check is that the tree is complete and consistent
// enough for the runtime to index its arrays without bounds checks:
//   - the root is a model record; no part, deformer, drawable or pivot list holds
//     a null entry (the part list, a part's deformer or drawable list and the
//     parameter definitions may be missing, and a null definition is skipped by
//     the model context);
//   - every pivot list holds at least one pivot and exactly pivotCount values;
//   - every key-value list has one entry per key form: the product of the pivot
//     counts, overflow checked, at most MAX_KEY_FORM_COUNT;
//   - every draw-order key lies within MIN_DRAW_ORDER ... MAX_DRAW_ORDER, and the
//     model has at most MAX_DRAWABLE_COUNT drawables;
//   - per class: the textured mesh's index, key-form and texture-coordinate arrays
//     have the lengths its vertex and triangle counts imply, and every index is
//     below the vertex count.
// The first problem found is kept as a text (getProblem) for the loader's error
// block; checking stops there.
//
// Adding the checks of a class. Every deformer and drawable is dispatched by its
// getType() to a check function of the matching signature (DeformerCheck,
// DrawableCheck), found by deformerCheckFor / drawableCheckFor in
// ModelValidator.cpp; a type without a check function fails the model, so a new
// class cannot slip through unchecked. To add one:
//   1. write the function, e.g.
//        bool ModelValidator::checkRotationDeformer(ModelValidator& validator,
//                                                   IBaseData& deformer, const char* name);
//      (declare it among the per-class checks below) and let it check the
//      class's own fields with the building blocks: checkPivotManager for its
//      pivots, checkKeyValueCount for each of its key-value lists,
//      checkDeformerOpacity for the base's opacity keys, fail for anything else;
//   2. add its case to deformerCheckFor (or drawableCheckFor) in ModelValidator.cpp;
//   3. add a malformed file of the class to the loader's tests.
// A check function answers true when the object is sound; when not, it answers
// what fail answers (false), with the problem named after `name`, the object's
// place in the model (e.g. "drawable 3 \"D_EYE_L\" of part 1"). Its text is
// written when fail records a problem, so pass it on to fail as it is.
class ModelValidator {
public:
    // Draw-order keys outside this range are rejected: the draw-order buckets of
    // every model span the whole process-wide range.
    static const int MIN_DRAW_ORDER = -500000;
    static const int MAX_DRAW_ORDER = 500000;
    // Drawable indices are stored as unsigned shorts with 0xFFFF as end marker.
    static const int MAX_DRAWABLE_COUNT = 65535;
    // Key forms of one object: the pivot code keeps key-form indices in unsigned
    // shorts, so a 65537th key form could not be told from the first.
    static const int MAX_KEY_FORM_COUNT = 65536;
    // Room for the problem text, terminator included.
    static const int PROBLEM_SIZE = 256;

    // Checks the deformer of a type after the null check; name says where it is.
    typedef bool (*DeformerCheck)(ModelValidator& validator, IBaseData& deformer, const char* name);
    // Checks the drawable of a type after the drawable base's checks passed;
    // keyFormCount is the number of key forms of its pivot manager.
    typedef bool (*DrawableCheck)(ModelValidator& validator, IDrawData& drawable, const char* name,
                                  int keyFormCount);

    ModelValidator();

    // Checks the whole tree below root (null: no model record). Answers true when
    // the runtime can use it; otherwise false, and getProblem() names the first
    // problem found. Changes nothing in the tree. May be called again.
    bool check(ModelImpl* root);

    // The first problem of the last check, "" when there was none.
    const char* getProblem() const { return problem; }

    // ---- Building blocks for the per-class checks -------------------------------

    // Records the formatted problem, unless one is recorded already (the first one
    // found is kept), and answers false.
    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Checks pivotManager (not null, no null pivot list, at least one pivot and
    // exactly pivotCount values per parameter, product of the counts fits in an
    // int) and answers its key-form count through keyFormCount.
    bool checkPivotManager(const char* name, PivotManager* pivotManager, int* keyFormCount);

    // Checks that a key-value list (what names it in the message) has one entry
    // per key form; a missing list counts as 0 entries.
    bool checkKeyValueCount(const char* name, const char* what, int entryCount, int keyFormCount);

    // Checks a deformer's opacity keys against its key forms: missing (files
    // before format version 10) or one per key form.
    bool checkDeformerOpacity(IBaseData& deformer, const char* name, int keyFormCount);

private:
    bool checkParts(ModelImpl& root);
    bool checkPart(PartsData& part, int partIndex);
    bool checkDeformers(PartsData& part, int partIndex);
    bool checkDrawables(PartsData& part, int partIndex);
    bool checkDrawableBase(IDrawData& drawable, const char* name, int* keyFormCount);
    bool checkDrawOrders(IDrawData& drawable, const char* name);

    static DeformerCheck deformerCheckFor(int type);
    static DrawableCheck drawableCheckFor(int type);

    // ---- Per-class checks -----------------------------------------------------------
    static bool checkTexture(ModelValidator& validator, IDrawData& drawable, const char* name,
                             int keyFormCount);
    // Rotation deformer: its pivots, one key value per key form (none missing),
    // its opacity keys.
    static bool checkRotationDeformer(ModelValidator& validator, IBaseData& deformer, const char* name);
    // Warp deformer: col and row of at least 1 with a point count that fits (the
    // grids hold 2 * (col + 1) * (row + 1) floats, overflow checked), its pivots,
    // one grid of exactly that many floats per key form, its opacity keys.
    static bool checkWarpDeformer(ModelValidator& validator, IBaseData& deformer, const char* name);

    // The object under check, for the problems that name it. Its text goes into
    // placeText only when a check fails: formatting every object's place cost
    // more than most of its checks. placeOf records it and answers placeText,
    // which the checks pass on as `name`; fail writes it before formatting.
    struct Place {
        int index;
        int partIndex;
        PartsData* part;
        IDrawData* drawable;
        bool isDrawable;
    };
    const char* placeOf(int index, int partIndex, PartsData& part, IDrawData* drawable, bool isDrawable);
    void writePlace();

    // Room for the description of an object's place in the model.
    static const int PLACE_SIZE = 160;

    // First problem found; "" while none.
    char problem[PROBLEM_SIZE];
    // Drawables met so far in the tree being checked.
    int drawableCount;
    Place place;
    char placeText[PLACE_SIZE];
    bool placePending;
};

}  // namespace kinemo
