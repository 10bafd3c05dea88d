#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

class IBaseData;

// Per-model runtime state of one deformer: what was blended and accumulated for
// the current frame. Every ModelContext creates one per deformer (through
// IBaseData::init, in the context's MemoryParam) and deletes it in release().
//
// When the deformer's setupTransform has run for the frame, available,
// outOfRange, totalScale and totalOpacity describe this frame; its children,
// which the model context always updates after it, rely on that.
class IBaseContext : public LDObject {
public:
    // Binds the context to its deformer (not owned); the other fields take the
    // values listed below.
    explicit IBaseContext(IBaseData* baseData);
    virtual ~IBaseContext();

    IBaseData* getBaseData() { return baseData; }

    // The deformer this context belongs to; not owned.
    IBaseData* baseData;
    // Index of the part that owns the deformer, written by ModelContext::init right
    // after IBaseData::init returned the context; -1 until then.
    int partsIndex;
    // A parameter the deformer depends on lies outside its pivot range this frame.
    // Starts false.
    bool outOfRange;
    // The deformer could be brought into canvas space this frame (its parent
    // exists, is available and is not out of range). Starts true.
    bool available;
    // Scale accumulated along the chain of rotation deformers. Starts at 1.
    float totalScale;
    // The deformer's own opacity for the current parameters (0 ... 1 in practice).
    // Starts at 1.
    float interpolatedOpacity;
    // interpolatedOpacity times the parent's totalOpacity; drawables attached to
    // the deformer take it as their parent opacity. Starts at 1.
    float totalOpacity;

    // Change tracking, so that a frame maps again only what may have moved. A
    // version is a counter that grows whenever what it stands for may have
    // changed; a user compares it with the value it saw last time. All start at 0
    // (ModelContext::needSetup forces the first frame's work).
    //
    // Frames in which setupInterpolate blended the deformer's key values.
    unsigned long long keyValueVersion;
    // Frames in which the deformer's transformPoints may have begun to map
    // points differently; children compare it with the one their last mapping used.
    unsigned long long mappingVersion;
    // keyValueVersion and the parent's mappingVersion when the deformer was last
    // carried through its parent (deformers with a parent only).
    unsigned long long mappedKeyValueVersion;
    unsigned long long mappedParentVersion;
};

}  // namespace kinemo
