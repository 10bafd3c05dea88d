#pragma once

namespace kinemo {

// Easing curves of the motions.
class UtMotion {
public:
    // The sine easing of the progress t: 0 below 0, 1 above 1, otherwise
    // 0.5 - 0.5 cos(t x 3.1415) computed in double from the float product. The
    // short constant (not pi) makes t = 0.5 answer 0.4999768; t = 1 rounds to 1.
    static float getEasingSine(float t);
};

}  // namespace kinemo
