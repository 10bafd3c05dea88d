/*
 * Stores four floats unchecked; negative extents are kept, not normalised.
 */
#include "kinemo/type/LDRectF.h"

namespace kinemo {

LDRectF::LDRectF() {}

LDRectF::LDRectF(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}

LDRectF::~LDRectF() {}

}  // namespace kinemo
