#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

class IDrawData;

// Per-model runtime state of one drawable: the draw order and opacity blended for
// the current parameters, the part opacity and parent opacity that the renderer
// multiplies in, and the flags that decide whether the drawable is drawn. Every
// ModelContext creates one per drawable (through IDrawData::init, in the
// context's MemoryParam) and deletes it in release().
class IDrawContext : public LDObject {
public:
    // Binds the context to its drawable (not owned): available, baseOpacity 1,
    // the other fields at the neutral values listed below.
    explicit IDrawContext(IDrawData* drawData);
    virtual ~IDrawContext();

    IDrawData* getDrawData() { return drawData; }

    // Draw order for the current parameters; ModelContext::update buckets the
    // drawable by it. 0 until the first blend.
    int interpolatedDrawOrder;
    // The drawable's own opacity for the current parameters. 1 until the first blend.
    float interpolatedOpacity;
    // A parameter the drawable depends on lies outside its pivot range; such a
    // drawable is neither transformed nor drawn. Starts false.
    bool outOfRange;
    // Opacity of the owning part, copied in by ModelContext::draw right before the
    // drawable draws. Starts at 1.
    float partsOpacity;
    // The parent deformer could transform the drawable this frame; ModelContext::draw
    // skips the drawable when false. Starts true.
    bool available;
    // The parent deformer's totalOpacity, taken in setupTransform. Starts at 1.
    float baseOpacity;
    // The drawable this context belongs to; not owned.
    IDrawData* drawData;
    // Index of the owning part, written by ModelContext::init right after
    // IDrawData::init returned the context; -1 until then.
    int partsIndex;
};

}  // namespace kinemo
