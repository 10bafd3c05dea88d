#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

// A rectangle of four 32-bit ints as the model file stores it (object tag 21),
// kept in the order of the constructor's arguments: x, y, width, height.
class LDRect : public LDObject {
public:
    // Leaves the four values unset.
    LDRect() {}
    LDRect(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}
    virtual ~LDRect() {}

    int x;
    int y;
    int width;
    int height;
};

}  // namespace kinemo
