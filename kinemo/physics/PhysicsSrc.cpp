/*
 * Eases one input of the strand toward a scaled model parameter before the strand steps.
 */
#include "kinemo/physics/PhysicsSrc.h"

#include "kinemo/model/AKinemoModel.h"

namespace kinemo {

namespace {

// With weight 0.25 and goal 1, a value of 0 becomes 0.25, then 0.4375. The lag counts calls, not
// seconds, so it changes with the frame rate.
float follow(float current, float goal, float weight) {
    return current + (goal - current) * weight;
}

}  // namespace

void PhysicsSrc::updateSrc(AKinemoModel* model, PhysicsHair& hair) {
    const float goal = scale * model->getParamFloat(paramID);
    switch (srcType) {
        case PhysicsHair::SOURCE_ANCHOR_Y:
            hair.getRoot().y = follow(hair.getRoot().y, goal, weight);
            break;
        case PhysicsHair::SOURCE_GRAVITY_ANGLE:
            hair.setGravityAngle(follow(hair.getGravityAngle(), goal, weight));
            break;
        default:  // SOURCE_ANCHOR_X and any unknown value
            hair.getRoot().x = follow(hair.getRoot().x, goal, weight);
            break;
    }
}

}  // namespace kinemo
