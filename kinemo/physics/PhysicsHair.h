#pragma once

#include "kinemo/memory/LDObject.h"
#include "kinemo/physics/PhysicsPoint.h"

namespace kinemo {

class AKinemoModel;
class IPhysicsSrc;
class IPhysicsTarget;
class MemoryHolderFixed;
class MemoryParam;
template <class T>
class LDVector;

// One swinging strand of hair: a two-point pendulum in the model's parameter
// space. Sources move the root (and the direction of gravity) from model
// parameters; a simulation step swings the tip under gravity, inertia and air
// resistance at a fixed distance from the root; targets write the strand's angle
// or angular velocity into model parameters. Call update once a frame before
// the model's update. +y points down: a tip straight below the root hangs at
// angle 0, and the angle grows as the tip swings toward +x.
//
// By default the strand takes one step per frame with the frame's time, so the
// same motion swings differently at different frame rates. setFixedStep makes
// it step in equal slices of time instead.
class PhysicsHair : public LDObject {
public:
    // What a source moves (PhysicsSrc); any other value moves the root's x.
    enum Src : int {
        SOURCE_ANCHOR_X = 0,
        SOURCE_ANCHOR_Y = 1,
        SOURCE_GRAVITY_ANGLE = 2,
    };
    // What a target writes (PhysicsTarget); any value but 1 writes the angle.
    enum Target : int {
        TARGET_ANGLE = 0,             // degrees
        TARGET_ANGULAR_VELOCITY = 1,  // degrees per second
    };

    // Most fixed steps one frame takes; the time beyond them is dropped.
    static constexpr int MAX_FIXED_STEPS_PER_FRAME = 8;

    // Length 0.3, air resistance 0.5, masses 0.1.
    PhysicsHair();
    PhysicsHair(float length, float airResistance, float mass);
    // Deletes the sources (last to first), the targets (last to first), both
    // lists and the holders.
    virtual ~PhysicsHair();

    // Sets the length and air resistance, gives both points the mass, puts the
    // tip's y at the length (root and tip x keep their values) and calls setup().
    void setup(float length, float airResistance, float mass);
    // Lets the next step start at rest from the tip where it is: the angle before
    // the step becomes the current angle, the tip's last position and velocity
    // its current ones.
    void setup();

    // Adds a source / a target, owned by the strand. paramID is kept as a
    // pointer: the caller keeps the text alive for the life of the strand.
    // Sources and targets run from the last added to the first.
    void addSrcParam(Src srcType, const char* paramID, float scale, float weight);
    void addTargetParam(Target targetType, const char* paramID, float scale, float weight);

    // One frame at the animation time timeMSec (normally UtSystem::getUserTimeMSec()).
    // The first call (while getFirstTime() is 0) only records the time and the
    // root-tip distance as the length. Later calls with a new time run the
    // sources, step the strand and take its angle; every later call runs the
    // targets. A call whose sources leave the root (or the gravity angle) not
    // finite puts them back as they were and takes no step.
    void update(AKinemoModel* model, long long timeMSec);

    // One simulation step of dt seconds (explicit Euler, then the length
    // constraint). A root and tip at the same place keep the tip where it is.
    // A step that leaves the tip's position or velocity not finite starts the
    // strand again at rest, hanging from its root; a root that is not finite
    // takes no step.
    void update_exe(AKinemoModel*& model, float dt);

    // The strand's angle in degrees (computed with 3.1415 for pi).
    float calc_angleP1toP2();

    // Steps of a fixed length in seconds instead of one step per frame: each
    // frame runs the sources once, then as many steps as the elapsed time holds
    // (the remainder carried to the next frame, at most MAX_FIXED_STEPS_PER_FRAME,
    // time beyond them dropped), takes the angle after the last step and the
    // angular velocity as its change over the frame divided by the time stepped
    // (both unchanged when no step ran), then runs the targets. A time that goes
    // backwards takes no step and drops the carried time. 0 (the default), a
    // negative or a non-finite value: one step per frame of the frame's time.
    // Setting it drops the carried time.
    void setFixedStep(float seconds);
    float getFixedStep() const { return fixedStep; }

    PhysicsPoint& getRoot() { return root; }
    PhysicsPoint& getTip() { return tip; }
    float getLength() const { return length; }
    float getAirResistance() const { return airResistance; }
    // Direction of gravity in degrees; moved by gravity-angle sources.
    float getGravityAngle() const { return gravityAngle; }
    void setGravityAngle(float degrees) { gravityAngle = degrees; }
    // Degrees, after the latest step.
    float getAngle() const { return angle; }
    // Degrees, before the latest step.
    float getLastAngle() const { return lastAngle; }
    // Degrees per second, over the latest step (or frame, with a fixed step).
    float getAngularVelocity() const { return angularVelocity; }
    // ms; 0 until the first update.
    long long getFirstTime() const { return firstTime; }
    long long getLastTime() const { return lastTime; }
    // Owned by the strand.
    LDVector<IPhysicsSrc*>* getSources() { return sources; }
    LDVector<IPhysicsTarget*>* getTargets() { return targets; }

private:
    // What the sources may move, saved to put back when they leave it not finite.
    struct SourceState {
        float rootX;
        float rootY;
        float gravityAngle;
    };

    void createHolders(const char* holderName);
    float rootTipDistance() const;
    bool sourceStateIsFinite() const;
    void runSources(AKinemoModel* model);
    void runTargets(AKinemoModel* model);
    // One step per frame of dt seconds, then the angle and its rate.
    void stepFrame(AKinemoModel* model, float dt);
    // The fixed steps that elapsedMSec and the carried time hold, then the angle.
    void stepFixed(AKinemoModel* model, long long elapsedMSec);
    // The angle after the steps of this frame; its rate over steppedSeconds.
    void takeAngle(float steppedSeconds);
    // Puts the tip at rest at root + (0, length) and calls setup().
    void restartAtRest();

    PhysicsPoint root;                   // moved by the sources
    PhysicsPoint tip;                    // the swinging point
    float length;                        // distance kept between root and tip
    float gravityAngle;                  // degrees
    float airResistance;                 // velocity damping factor of the tip
    float angle;                         // degrees, after the latest step
    float lastAngle;                     // degrees, before the latest step
    float angularVelocity;               // degrees per second
    long long firstTime;                 // ms of the first update; 0: not yet updated
    long long lastTime;                  // ms of the latest update
    LDVector<IPhysicsSrc*>* sources;     // owned, and so are its elements
    LDVector<IPhysicsTarget*>* targets;  // owned, and so are its elements
    MemoryParam* memoryParam;            // owned; buffers of the sources, targets and lists
    MemoryHolderFixed* memoryHolder;     // owned; the pages behind memoryParam
    float fixedStep;                     // seconds; 0: one step per frame
    double fixedStepCarry;               // seconds elapsed and not yet stepped
};

}  // namespace kinemo
