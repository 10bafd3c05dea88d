/*
 * Hands the strand's latest angle or angular velocity to the model after the frame's stepping.
 */
#include "kinemo/physics/PhysicsTarget.h"

#include "kinemo/model/AKinemoModel.h"

namespace kinemo {

void PhysicsTarget::updateTarget(AKinemoModel* model, PhysicsHair& hair) {
    const float strandValue =
        targetType == PhysicsHair::TARGET_ANGULAR_VELOCITY ? hair.getAngularVelocity() : hair.getAngle();
    // With scale 0.5, an angle of 30 is passed on as 15.
    model->setParamFloat(paramID, scale * strandValue, weight);
}

}  // namespace kinemo
