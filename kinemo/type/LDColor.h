#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

// A colour value as the model file stores it (object tag 10): one 32-bit word,
// kept as it was read. The deformers and drawables do not use it.
class LDColor : public LDObject {
public:
    // Leaves color unset.
    LDColor();
    // Stores color; the flag is accepted and not kept.
    LDColor(int color, bool flag);
    virtual ~LDColor();

    // The colour word, as stored in the file.
    int color;
};

}  // namespace kinemo
