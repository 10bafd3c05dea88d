#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

// A rectangle of four floats as the model file stores it (object tags 11 and 12),
// kept in the order of the constructor's arguments: x, y, width, height.
class LDRectF : public LDObject {
public:
    // Leaves the four values unset.
    LDRectF() {}
    LDRectF(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
    virtual ~LDRectF() {}

    float x;
    float y;
    float width;
    float height;
};

}  // namespace kinemo
