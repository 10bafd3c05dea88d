/*
 * Simulates one strand on a made-up clock: a source parameter is stepped, and the angle the
 * physics writes back to the model is sampled frame by frame.
 */
#include "tools/hairplot/SwingRun.h"

#include "kinemo/model/AKinemoModel.h"
#include "kinemo/physics/PhysicsHair.h"

namespace kinemo {
namespace hairplot {

std::vector<SwingSample> runSwing(int framesPerSecond, float fixedStep, double seconds) {
    AKinemoModel model;
    PhysicsHair hair;
    hair.setFixedStep(fixedStep);
    hair.addSrcParam(PhysicsHair::SOURCE_ANCHOR_X, "PARAM_X", 1.0f, 1.0f);
    hair.addTargetParam(PhysicsHair::TARGET_ANGLE, "PARAM_SWING", 1.0f, 1.0f);

    const long long startMSec = 1000;
    const long long stepMSec = startMSec + 1000;
    std::vector<SwingSample> samples;
    for (long long frame = 0;; ++frame) {
        // Multiplying before dividing keeps rounding errors from adding up: at 144 frames per
        // second, frames 1, 2 and 3 fall at 1006, 1013 and 1020 ms.
        const long long now = startMSec + frame * 1000 / framesPerSecond;
        if (now >= stepMSec) model.setParamFloat("PARAM_X", 0.1f);
        hair.update(&model, now);
        if (now < stepMSec) continue;
        const double since = static_cast<double>(now - stepMSec) / 1000.0;
        if (since > seconds) break;
        samples.push_back({since, model.getParamFloat("PARAM_SWING")});
    }
    return samples;
}

}  // namespace hairplot
}  // namespace kinemo
