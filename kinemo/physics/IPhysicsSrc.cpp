/*
 * Empty default, so a strand can run every source the same way.
 */
#include "kinemo/physics/IPhysicsSrc.h"

namespace kinemo {

void IPhysicsSrc::updateSrc(AKinemoModel*, PhysicsHair&) {}

}  // namespace kinemo
