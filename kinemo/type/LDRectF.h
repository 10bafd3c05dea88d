#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

// A rectangle of four floats as the model file stores it (object tags 11 and 12),
// in the order of the constructor's arguments.
class LDRectF : public LDObject {
public:
    // Leaves the values unset.
    LDRectF();
    LDRectF(float x, float y, float width, float height);
    virtual ~LDRectF();

    float x;
    float y;
    float width;
    float height;
};

}  // namespace kinemo
