#pragma once

#include "kinemo/physics/IPhysicsSrc.h"
#include "kinemo/physics/PhysicsHair.h"

namespace kinemo {

// A source that moves the strand's root x, root y or gravity angle toward
// scale x the parameter's value: c = c + (v - c) x weight.
class PhysicsSrc : public IPhysicsSrc {
public:
    PhysicsSrc(PhysicsHair::Src srcType, const char* paramID, float scale, float weight)
        : IPhysicsSrc(paramID, scale, weight), srcType(srcType) {}
    virtual ~PhysicsSrc() {}

    void updateSrc(AKinemoModel* model, PhysicsHair& hair) override;

    PhysicsHair::Src getSrcType() const { return srcType; }

private:
    PhysicsHair::Src srcType;  // what moves; an unknown value moves the root's x
};

}  // namespace kinemo
