#pragma once

#include <vector>

namespace kinemo {
namespace hairplot {

// One sample of a strand's swing: time since the source moved, and the angle.
struct SwingSample {
    double seconds;
    float angleDegrees;
};

// A default strand (length 0.3, air resistance 0.5, mass 0.1) whose root follows
// PARAM_X (weight 1) and whose angle goes to PARAM_SWING. It hangs still for a
// second, then PARAM_X steps from 0 to 0.1 and the run records the angle of every
// frame for the given seconds. Frames come at framesPerSecond on the integer
// millisecond clock; fixedStep 0 steps once per frame. The library must be
// running.
std::vector<SwingSample> runSwing(int framesPerSecond, float fixedStep, double seconds);

}  // namespace hairplot
}  // namespace kinemo
