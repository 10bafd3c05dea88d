/*
 * Stores four ints unchecked, so a negative width stays negative.
 */
#include "kinemo/type/LDRect.h"

namespace kinemo {

LDRect::LDRect() {}

LDRect::LDRect(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}

LDRect::~LDRect() {}

}  // namespace kinemo
