#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

// A point of two floats as the model file stores it (object tags 13 and 14).
class LDPointF : public LDObject {
public:
    // Leaves x and y unset.
    LDPointF() {}
    LDPointF(float x, float y) : x(x), y(y) {}
    virtual ~LDPointF() {}

    float x;
    float y;
};

}  // namespace kinemo
