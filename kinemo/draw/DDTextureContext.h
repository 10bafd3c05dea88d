#pragma once

#include "kinemo/draw/IDrawContext.h"
#include "kinemo/model/CachedIndex.h"

namespace kinemo {

class IDrawData;

// Per-model runtime state of one textured mesh (DDTexture): the cached parent
// index and the vertex arrays the mesh blends into, maps into canvas space and
// hands to the renderer. Made by DDTexture::init in the model context's
// MemoryParam, deleted by ModelContext::release.
//
// Vertex arrays hold 2 x numPts floats (x, y per vertex). Without double
// buffering drawPoints only ever aliases interpolatedPoints (no parent) or
// transformedPoints (with a parent). With double buffering the arrays are
// distinct and rotate every frame, so the next frame writes into the array the
// renderer received the frame before.
class DDTextureContext : public IDrawContext {
public:
    // tmpBaseDataIndex INDEX_NOT_LOOKED_UP, no arrays, unchangedCount 0, single
    // buffered, nothing checked or reported yet.
    explicit DDTextureContext(IDrawData* drawData);
    // Frees interpolatedPoints and transformedPoints, and drawPoints when it is an
    // array of its own (double buffering), not an alias.
    virtual ~DDTextureContext();

    // The vertices in canvas space: transformedPoints, or interpolatedPoints when
    // the mesh has no parent; with double buffering, the array the next frame
    // writes into. The mesh's numPts goes through pointCount (may be null).
    // Owned by the context.
    float* getTransformedPoints(int* pointCount);

    // Index of the parent deformer in the model context's baseDataList;
    // INDEX_NOT_LOOKED_UP (-2) before the first look-up, -1 when it has none.
    int tmpBaseDataIndex;
    // Blended vertices in the parent's local space; owned.
    float* interpolatedPoints;
    // Vertices mapped into canvas space; owned; null when the mesh has no parent.
    float* transformedPoints;
    // The array the renderer gets this frame: an alias of one of the two above
    // without double buffering (null before the first frame), an owned array
    // that rotates with them with double buffering.
    float* drawPoints;
    // Frames since the mesh's parameters last changed, counting only to 2.
    unsigned char unchangedCount;
    // Whether the context was built with its own third array: the double
    // buffering it keeps for its whole life, whatever the process-wide switch
    // says later.
    bool doubleBuffered;
    // Change tracking of the mapping through the parent: pointsVersion grows in
    // every frame whose parameters changed the blended vertices; the mapping
    // recorded the pointsVersion and the parent's mappingVersion it used, and
    // how many frames in a row mapped those same inputs (one array holds them
    // after one such frame, both arrays of double buffering after two). All start at 0.
    unsigned long long pointsVersion;
    unsigned long long mappedPointsVersion;
    unsigned long long mappedParentVersion;
    unsigned char sameInputMappings;
    // Whether the mesh's texture coordinates were checked to be finite, and the
    // answer; they do not change while the context lives.
    bool uvsChecked;
    bool uvsFinite;
    // Set by the first frame the mesh was not drawn because its points, texture
    // coordinates or opacity were not finite, so that it is reported once.
    bool nonFiniteReported;

private:
    DDTextureContext(const DDTextureContext&) = delete;
    DDTextureContext& operator=(const DDTextureContext&) = delete;
};

}  // namespace kinemo
