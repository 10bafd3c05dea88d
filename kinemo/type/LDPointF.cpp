/*
 * Plain float pair, stored without rounding or checks; nothing to release.
 */
#include "kinemo/type/LDPointF.h"

namespace kinemo {

LDPointF::LDPointF() {}

LDPointF::LDPointF(float x, float y) : x(x), y(y) {}

LDPointF::~LDPointF() {}

}  // namespace kinemo
