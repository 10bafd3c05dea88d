/*
 * Plain int pair; after default construction, assign both before reading them.
 */
#include "kinemo/type/LDPoint.h"

namespace kinemo {

LDPoint::LDPoint() {}

LDPoint::LDPoint(int x, int y) : x(x), y(y) {}

LDPoint::~LDPoint() {}

}  // namespace kinemo
