#include "kinemo/util/UtMath.h"

#include <cmath>

namespace kinemo {

namespace {

// The double closest to pi.
const double PI_D = 3.14159265358979323846;

// Beyond this many radians a difference is first reduced with fmod: stepping by
// 2 pi would take too long, or never end once 2 pi is below the value's precision.
const double LONGEST_STEPPED_DIFF = 2 * PI_D * 1024;

}  // namespace

double UtMath::getAngleDiff(double a, double b) {
    double diff = a - b;
    if (!std::isfinite(diff)) return std::nan("");
    if (std::fabs(diff) > LONGEST_STEPPED_DIFF) diff = std::fmod(diff, 2 * PI_D);
    while (diff < -PI_D) diff += 2 * PI_D;
    while (diff > PI_D) diff -= 2 * PI_D;
    return diff;
}

double UtMath::getAngleNotAbs(float* a, float* b) {
    const double angleA = std::atan2(static_cast<double>(a[1]), static_cast<double>(a[0]));
    const double angleB = std::atan2(static_cast<double>(b[1]), static_cast<double>(b[0]));
    return getAngleDiff(angleA, angleB);
}

double UtMath::fsin(double angle) {
    return std::sin(angle);
}

}  // namespace kinemo
