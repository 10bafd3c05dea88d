/*
 * Empty default: a target that doesn't override it leaves the model's parameters unchanged.
 */
#include "kinemo/physics/IPhysicsTarget.h"

namespace kinemo {

void IPhysicsTarget::updateTarget(AKinemoModel*, PhysicsHair&) {}

}  // namespace kinemo
