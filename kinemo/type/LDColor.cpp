/*
 * Stores a colour word verbatim, without unpacking, converting or checking it.
 */
#include "kinemo/type/LDColor.h"

namespace kinemo {

LDColor::LDColor() {}

LDColor::LDColor(int color, bool flag) : color(color) {
    (void)flag;
}

LDColor::~LDColor() {}

}  // namespace kinemo
