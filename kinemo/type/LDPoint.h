#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

// A point of two 32-bit ints as the model file stores it (object tag 22).
class LDPoint : public LDObject {
public:
    // Leaves the values unset.
    LDPoint();
    LDPoint(int x, int y);
    virtual ~LDPoint();

    int x;
    int y;
};

}  // namespace kinemo
