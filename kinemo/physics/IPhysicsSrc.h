#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

class AKinemoModel;
class PhysicsHair;

// A source of a strand's movement: reads a model parameter each frame and moves
// part of the strand. This base moves nothing.
class IPhysicsSrc : public LDObject {
public:
    // paramID is kept as a pointer, not copied: the caller keeps the text alive
    // for the life of the strand.
    IPhysicsSrc(const char* paramID, float scale, float weight)
        : paramID(paramID), scale(scale), weight(weight) {}
    virtual ~IPhysicsSrc() {}

    // Moves the strand from the model's parameters; nothing here.
    virtual void updateSrc(AKinemoModel* model, PhysicsHair& hair);

protected:
    const char* paramID;  // name of the parameter read; not owned
    float scale;          // the parameter's value is multiplied by it
    float weight;         // 1: the strand follows at once; less: with a lag
};

}  // namespace kinemo
