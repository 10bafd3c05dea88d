#pragma once

#include "kinemo/physics/IPhysicsTarget.h"
#include "kinemo/physics/PhysicsHair.h"

namespace kinemo {

// A target that writes scale x the strand's angle (degrees) or angular velocity
// (degrees per second) into its parameter with its weight.
class PhysicsTarget : public IPhysicsTarget {
public:
    PhysicsTarget(PhysicsHair::Target targetType, const char* paramID, float scale, float weight)
        : IPhysicsTarget(paramID, scale, weight), targetType(targetType) {}
    virtual ~PhysicsTarget() {}

    void updateTarget(AKinemoModel* model, PhysicsHair& hair) override;

    PhysicsHair::Target getTargetType() const { return targetType; }

private:
    PhysicsHair::Target targetType;  // what is written; any value but 1 writes the angle
};

}  // namespace kinemo
