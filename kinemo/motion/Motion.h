#pragma once

#include "kinemo/memory/LDObject.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class AKinemoModel;
class LDString;
class MemoryParam;
class ParamID;

// One track of a key-frame motion: a name, a kind and one value per frame.
class Motion : public LDObject {
public:
    // ---- Track kinds (motionType) --------------------------------------------
    // A parameter value, interpolated between frames and weighted; the key is
    // the parameter's name.
    static const int MOTION_TYPE_PARAM = 0;
    // A key "VISIBLE:name": the frame's value written unweighted, without
    // interpolation, to the parameter of the whole key's name.
    static const int MOTION_TYPE_VISIBLE = 1;
    // A key "FADEIN:track" / "FADEOUT:track": the track's own fade length in ms
    // (first value). Used only while loading; never kept among the tracks.
    static const int MOTION_TYPE_PARAM_FADEIN = 2;
    static const int MOTION_TYPE_PARAM_FADEOUT = 3;
    // A key "LAYOUT:" followed by a layout name ("X", "Y", "ANCHOR_X", "ANCHOR_Y",
    // "SCALE_X", "SCALE_Y", each tested as a prefix). Kept, never applied.
    static const int MOTION_TYPE_LAYOUT_X = 100;
    static const int MOTION_TYPE_LAYOUT_Y = 101;
    static const int MOTION_TYPE_LAYOUT_ANCHOR_X = 102;
    static const int MOTION_TYPE_LAYOUT_ANCHOR_Y = 103;
    static const int MOTION_TYPE_LAYOUT_SCALE_X = 104;
    static const int MOTION_TYPE_LAYOUT_SCALE_Y = 105;
    // A key "LAYOUT:" followed by none of the six layout names: kept as a layout
    // track, never applied.
    static const int MOTION_TYPE_LAYOUT_OTHER = 106;

    // True for the kinds that are kept but never applied to a model.
    static bool isLayoutType(int type) {
        return type >= MOTION_TYPE_LAYOUT_X && type <= MOTION_TYPE_LAYOUT_OTHER;
    }

    // No name, no values (their storage will come from memoryParam), kind
    // MOTION_TYPE_PARAM, no fades of its own.
    explicit Motion(MemoryParam* memoryParam);
    // Deletes the name; the values go with the track.
    virtual ~Motion();

    // The index of the track's parameter in model's context (not null), created
    // there when the model does not have it. The answer is cached for the model
    // and its context's initVersion, so a re-initialised or reloaded model looks
    // it up again. -1 only when the model has no context.
    int getParamIndex(AKinemoModel* model);

    // ---- Fields, in design order ---------------------------------------------

    // The track's name as read from the file (for a fade or layout track, the text
    // after the prefix); owned, may be null only before the loader sets it.
    LDString* paramIDStr;
    // The interned identifier of the name, looked up on first use; not owned.
    ParamID* cachedParamID;
    // The parameter index found for cachedModel at cachedInitVersion, or -1.
    int cachedParamIndex;
    // The model for which cachedParamIndex holds; not owned.
    AKinemoModel* cachedModel;
    // The initVersion of cachedModel's context when cachedParamIndex was found.
    int cachedInitVersion;
    // The track's value per frame.
    LDVector<float> values;
    // One of the MOTION_TYPE_ kinds.
    int motionType;
    // The track's own fade lengths in ms; negative: use the motion's.
    int fadeInMSec;
    int fadeOutMSec;

private:
    Motion(const Motion&) = delete;
    Motion& operator=(const Motion&) = delete;
};

}  // namespace kinemo
