#include "kinemo/motion/UtMotion.h"

#include <cmath>

namespace kinemo {

namespace {

// The half turn of the easing: the float nearest 3.1415, on purpose not pi.
const float EASING_HALF_TURN = 3.1415f;

}  // namespace

float UtMotion::getEasingSine(float t) {
    if (t < 0.0f) return 0.0f;
    if (t > 1.0f) return 1.0f;
    const float angle = t * EASING_HALF_TURN;
    return static_cast<float>(0.5 - 0.5 * std::cos(static_cast<double>(angle)));
}

}  // namespace kinemo
