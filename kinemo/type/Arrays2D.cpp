/*
 * Wraps a caller's pointer table with its two sizes; the destructor body frees nothing.
 */
#include "kinemo/type/Arrays2D.h"

namespace kinemo {

Arrays2D::Arrays2D(void** arrays, int size1, int size2) : arrays(arrays), size1(size1), size2(size2) {}

Arrays2D::~Arrays2D() {}

}  // namespace kinemo
