#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

// A point of two floats as the model file stores it (object tags 13 and 14).
class LDPointF : public LDObject {
public:
    // Leaves the values unset.
    LDPointF();
    LDPointF(float x, float y);
    virtual ~LDPointF();

    float x;
    float y;
};

}  // namespace kinemo
