#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

// Describes a two-dimensional array: size1 rows reached through arrays, each of
// size2 elements. Owns nothing.
class Arrays2D : public LDObject {
public:
    Arrays2D(void** arrays, int size1, int size2);
    virtual ~Arrays2D();

    // The rows; not owned.
    void** arrays;
    // Number of rows.
    int size1;
    // Number of elements in each row.
    int size2;
};

}  // namespace kinemo
