#pragma once

namespace kinemo {

// Angle arithmetic (radians) and the degree/radian conversion constants.
class UtMath {
public:
    // 180/pi: multiply radians by it to get degrees.
    static constexpr float RAD_TO_DEG_F = static_cast<float>(180.0 / 3.14159265358979323846);
    static constexpr double RAD_TO_DEG_D = 180.0 / 3.14159265358979323846;
    // pi/180: multiply degrees by it to get radians.
    static constexpr float DEG_TO_RAD_F = static_cast<float>(3.14159265358979323846 / 180.0);
    static constexpr double DEG_TO_RAD_D = 3.14159265358979323846 / 180.0;

    // a - b brought into -pi ... pi (radians) by steps of 2 pi; both ends are
    // possible. NaN when the difference is not finite.
    static double getAngleDiff(double a, double b);

    // Signed angle in radians from direction b to direction a, each an (x, y) pair
    // of floats (not owned), in -pi ... pi.
    static double getAngleNotAbs(float* a, float* b);

    // Sine of angle (radians).
    static double fsin(double angle);
};

}  // namespace kinemo
