#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

class AKinemoModel;
class PhysicsHair;

// A model parameter written from a strand each frame. This base writes nothing.
class IPhysicsTarget : public LDObject {
public:
    // paramID is kept as a pointer, not copied: the caller keeps the text alive
    // for the life of the strand.
    IPhysicsTarget(const char* paramID, float scale, float weight)
        : paramID(paramID), scale(scale), weight(weight) {}
    virtual ~IPhysicsTarget() {}

    // Writes the strand's state into the model; nothing here.
    virtual void updateTarget(AKinemoModel* model, PhysicsHair& hair);

protected:
    const char* paramID;  // name of the parameter written; not owned
    float scale;          // the strand's value is multiplied by it
    float weight;         // weight of the write (1: the value is stored)
};

}  // namespace kinemo
