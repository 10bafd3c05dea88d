#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

// A point mass of a hair strand, in the model's parameter space. A plain record:
// the strand reads and writes its fields directly.
class PhysicsPoint : public LDObject {
public:
    PhysicsPoint() {}
    virtual ~PhysicsPoint() {}

    float mass = 1.0f;
    float x = 0.0f;  // position
    float y = 0.0f;
    float vx = 0.0f;  // velocity, units per second
    float vy = 0.0f;
    float ax = 0.0f;  // acceleration, units per second squared
    float ay = 0.0f;
    float fx = 0.0f;  // force
    float fy = 0.0f;
    float lastX = 0.0f;  // position at the end of the previous step
    float lastY = 0.0f;
    float lastVX = 0.0f;  // velocity at the end of the previous step
    float lastVY = 0.0f;
};

}  // namespace kinemo
