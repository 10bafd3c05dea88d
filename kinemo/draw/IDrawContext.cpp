/*
 * Gives a new drawable context neutral values, so that it counts as available and opaque before
 * its first blend.
 */
#include "kinemo/draw/IDrawContext.h"

namespace kinemo {

IDrawContext::IDrawContext(IDrawData* drawData)
    : interpolatedDrawOrder(0),
      interpolatedOpacity(1.0f),
      outOfRange(false),
      partsOpacity(1.0f),
      available(true),
      baseOpacity(1.0f),
      drawData(drawData),
      partsIndex(-1) {}

IDrawContext::~IDrawContext() {}

}  // namespace kinemo
