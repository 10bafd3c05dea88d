/*
 * Starts and ends the vertex buffers of one mesh's runtime state: the constructor leaves them null
 * for the mesh to fill, and the destructor frees what the context owns.
 */
#include "kinemo/draw/DDTextureContext.h"

#include "kinemo/draw/DDTexture.h"
#include "kinemo/memory/UtMemory.h"

namespace kinemo {

DDTextureContext::DDTextureContext(IDrawData* drawData)
    : IDrawContext(drawData),
      tmpBaseDataIndex(INDEX_NOT_LOOKED_UP),
      interpolatedPoints(nullptr),
      transformedPoints(nullptr),
      drawPoints(nullptr),
      unchangedCount(0),
      doubleBuffered(false),
      pointsVersion(0),
      mappedPointsVersion(0),
      mappedParentVersion(0),
      sameInputMappings(0),
      uvsChecked(false),
      uvsFinite(false),
      nonFiniteReported(false) {}

DDTextureContext::~DDTextureContext() {
    UtMemory::free_exe(interpolatedPoints);
    UtMemory::free_exe(transformedPoints);
    // Without double buffering drawPoints is an alias of one of the two above.
    if (doubleBuffered) UtMemory::free_exe(drawPoints);
    interpolatedPoints = nullptr;
    transformedPoints = nullptr;
    drawPoints = nullptr;
}

float* DDTextureContext::getTransformedPoints(int* pointCount) {
    // The cast is unchecked, so the context must have been built for a DDTexture.
    DDTexture* mesh = static_cast<DDTexture*>(drawData);
    if (pointCount != nullptr) *pointCount = mesh->getNumPoints();
    // The parent identifier decides here, not a null check. With double buffering the pointers
    // rotate, so fetch the result again each frame.
    return mesh->needTransform() ? transformedPoints : interpolatedPoints;
}

}  // namespace kinemo
