#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

// A rectangle of four 32-bit ints as the model file stores it (object tag 21),
// in the order of the constructor's arguments.
class LDRect : public LDObject {
public:
    // Leaves the values unset.
    LDRect();
    LDRect(int x, int y, int width, int height);
    virtual ~LDRect();

    int x;
    int y;
    int width;
    int height;
};

}  // namespace kinemo
