#include "kinemo/physics/PhysicsHair.h"

#include <cmath>

#include "kinemo/memory/MemoryHolderFixed.h"
#include "kinemo/memory/MemoryParam.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/physics/PhysicsSrc.h"
#include "kinemo/physics/PhysicsTarget.h"
#include "kinemo/type/LDVector.h"
#include "kinemo/util/UtMath.h"

namespace kinemo {

namespace {

// The strand's pi: angles and gravity use 3.1415 in single precision.
const float STRAND_PI = 3.1415f;
const float GRAVITY = 9.8f;
// Page size of a strand's own holder, in bytes.
const unsigned int HAIR_PAGE_SIZE = 1024;

bool isFinite(float value) {
    return std::isfinite(value);
}

}  // namespace

// ---- Construction and life -------------------------------------------------

PhysicsHair::PhysicsHair()
    : length(0.0f),
      gravityAngle(0.0f),
      airResistance(0.0f),
      angle(0.0f),
      lastAngle(0.0f),
      angularVelocity(0.0f),
      firstTime(0),
      lastTime(0),
      sources(nullptr),
      targets(nullptr),
      memoryParam(nullptr),
      memoryHolder(nullptr),
      fixedStep(0.0f),
      fixedStepCarry(0.0) {
    createHolders("PhysicsHair-A");
    setup(0.3f, 0.5f, 0.1f);
}

PhysicsHair::PhysicsHair(float length, float airResistance, float mass)
    : length(0.0f),
      gravityAngle(0.0f),
      airResistance(0.0f),
      angle(0.0f),
      lastAngle(0.0f),
      angularVelocity(0.0f),
      firstTime(0),
      lastTime(0),
      sources(nullptr),
      targets(nullptr),
      memoryParam(nullptr),
      memoryHolder(nullptr),
      fixedStep(0.0f),
      fixedStepCarry(0.0) {
    createHolders("PhysicsHair-B");
    setup(length, airResistance, mass);
}

void PhysicsHair::createHolders(const char* holderName) {
    MemoryParam* tmp = UtMemory::tmpMemoryParam;
    memoryHolder = new (tmp) MemoryHolderFixed(LDAllocator::MAIN, holderName, HAIR_PAGE_SIZE);
    memoryParam = new (tmp) MemoryParam(memoryHolder, nullptr);
    sources = new (memoryParam) LDVector<IPhysicsSrc*>(memoryParam);
    targets = new (memoryParam) LDVector<IPhysicsTarget*>(memoryParam);
}

PhysicsHair::~PhysicsHair() {
    if (sources != nullptr) {
        for (int i = sources->size() - 1; i >= 0; --i) delete (*sources)[i];
    }
    if (targets != nullptr) {
        for (int i = targets->size() - 1; i >= 0; --i) delete (*targets)[i];
    }
    delete sources;
    delete targets;
    delete memoryParam;
    delete memoryHolder;
}

void PhysicsHair::setup(float length, float airResistance, float mass) {
    this->length = length;
    this->airResistance = airResistance;
    root.mass = mass;
    tip.mass = mass;
    tip.y = length;
    setup();
}

void PhysicsHair::setup() {
    lastAngle = calc_angleP1toP2();
    tip.lastX = tip.x;
    tip.lastY = tip.y;
    tip.lastVX = tip.vx;
    tip.lastVY = tip.vy;
}

void PhysicsHair::addSrcParam(Src srcType, const char* paramID, float scale, float weight) {
    if (sources == nullptr) return;
    IPhysicsSrc* source = new (memoryParam) PhysicsSrc(srcType, paramID, scale, weight);
    if (source != nullptr) sources->push_back(source, false);
}

void PhysicsHair::addTargetParam(Target targetType, const char* paramID, float scale, float weight) {
    if (targets == nullptr) return;
    IPhysicsTarget* target = new (memoryParam) PhysicsTarget(targetType, paramID, scale, weight);
    if (target != nullptr) targets->push_back(target, false);
}

void PhysicsHair::setFixedStep(float seconds) {
    fixedStep = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    fixedStepCarry = 0.0;
}

// ---- Geometry ----------------------------------------------------------------

float PhysicsHair::calc_angleP1toP2() {
    const float dx = root.x - tip.x;
    const float dy = root.y - tip.y;
    const double radians = std::atan2(static_cast<double>(dx), static_cast<double>(-dy));
    return static_cast<float>(radians * -180.0 / static_cast<double>(STRAND_PI));
}

float PhysicsHair::rootTipDistance() const {
    const float dx = root.x - tip.x;
    const float dy = root.y - tip.y;
    return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

// ---- One frame ---------------------------------------------------------------

void PhysicsHair::update(AKinemoModel* model, long long timeMSec) {
    if (firstTime == 0) {
        firstTime = timeMSec;
        lastTime = timeMSec;
        length = rootTipDistance();
        return;
    }

    const long long elapsedMSec = timeMSec - lastTime;
    const float dt = static_cast<float>(elapsedMSec) / 1000.0f;
    if (dt != 0.0f) {
        const SourceState before = {root.x, root.y, gravityAngle};
        runSources(model);
        if (!sourceStateIsFinite()) {
            // A root that is not finite would never come back: every later
            // c + (v - c) x weight stays NaN. Keep the last finite state.
            root.x = before.rootX;
            root.y = before.rootY;
            gravityAngle = before.gravityAngle;
        } else if (fixedStep > 0.0f) {
            stepFixed(model, elapsedMSec);
        } else {
            stepFrame(model, dt);
        }
    }
    runTargets(model);
    lastTime = timeMSec;
}

void PhysicsHair::runSources(AKinemoModel* model) {
    for (int i = sources->size() - 1; i >= 0; --i) (*sources)[i]->updateSrc(model, *this);
}

void PhysicsHair::runTargets(AKinemoModel* model) {
    for (int i = targets->size() - 1; i >= 0; --i) (*targets)[i]->updateTarget(model, *this);
}

bool PhysicsHair::sourceStateIsFinite() const {
    return isFinite(root.x) && isFinite(root.y) && isFinite(gravityAngle);
}

void PhysicsHair::stepFrame(AKinemoModel* model, float dt) {
    update_exe(model, dt);
    takeAngle(dt);
}

void PhysicsHair::stepFixed(AKinemoModel* model, long long elapsedMSec) {
    if (elapsedMSec < 0) {
        fixedStepCarry = 0.0;
        return;
    }
    fixedStepCarry += static_cast<double>(elapsedMSec) / 1000.0;
    const double step = static_cast<double>(fixedStep);
    int stepCount = 0;
    while (fixedStepCarry >= step && stepCount < MAX_FIXED_STEPS_PER_FRAME) {
        update_exe(model, fixedStep);
        fixedStepCarry -= step;
        ++stepCount;
    }
    if (fixedStepCarry >= step) fixedStepCarry = 0.0;  // beyond the last step: dropped
    if (stepCount > 0) takeAngle(static_cast<float>(stepCount) * fixedStep);
}

void PhysicsHair::takeAngle(float steppedSeconds) {
    const float a = calc_angleP1toP2();
    angle = a;
    angularVelocity = (a - lastAngle) / steppedSeconds;
    lastAngle = a;
}

// ---- One simulation step -------------------------------------------------------

void PhysicsHair::update_exe(AKinemoModel*&, float dt) {
    if (!isFinite(root.x) || !isFinite(root.y)) return;
    const float inv = 1.0f / dt;

    // Root motion from its movement since the last step.
    root.vx = (root.x - root.lastX) * inv;
    root.vy = (root.y - root.lastY) * inv;
    root.ax = (root.vx - root.lastVX) * inv;
    root.ay = (root.vy - root.lastVY) * inv;
    root.fx = root.ax * root.mass;
    root.fy = root.ay * root.mass;
    root.lastX = root.x;
    root.lastY = root.y;
    root.lastVX = root.vx;
    root.lastVY = root.vy;

    // Direction of the strand from the tip to the root.
    const float r = -static_cast<float>(
        std::atan2(static_cast<double>(root.y - tip.y), static_cast<double>(root.x - tip.x)));
    const float c = static_cast<float>(std::cos(static_cast<double>(r)));
    const float s = static_cast<float>(std::sin(static_cast<double>(r)));

    // Gravity along the strand.
    const float tipWeight = tip.mass * GRAVITY;
    const float g =
        static_cast<float>(static_cast<double>(tipWeight) *
                           std::cos(static_cast<double>(r - gravityAngle * UtMath::DEG_TO_RAD_F)));

    // Forces on the tip; the inertial terms differ on purpose (s x s for x, s x c for y).
    tip.fx = g * s + (-root.fx) * s * s + (-tip.vx) * airResistance;
    tip.fy = g * c + (-root.fy) * s * c + (-tip.vy) * airResistance;

    // Explicit Euler, velocity first.
    tip.ax = tip.fx / tip.mass;
    tip.ay = tip.fy / tip.mass;
    tip.vx = tip.vx + tip.ax * dt;
    tip.vy = tip.vy + tip.ay * dt;
    tip.x = tip.x + tip.vx * dt;
    tip.y = tip.y + tip.vy * dt;

    // Length constraint. A tip on the root has no direction to be put back
    // along: it stays where it is for this step instead of dividing by zero.
    const float d = rootTipDistance();
    if (d != 0.0f) {
        tip.x = root.x + length * (tip.x - root.x) / d;
        tip.y = root.y + length * (tip.y - root.y) / d;
    }

    // The tip's velocity from its corrected movement.
    tip.vx = (tip.x - tip.lastX) * inv;
    tip.vy = (tip.y - tip.lastY) * inv;
    tip.lastX = tip.x;
    tip.lastY = tip.y;
    tip.lastVX = tip.vx;
    tip.lastVY = tip.vy;

    if (!isFinite(tip.x) || !isFinite(tip.y) || !isFinite(tip.vx) || !isFinite(tip.vy)) restartAtRest();
}

void PhysicsHair::restartAtRest() {
    tip.x = root.x;
    tip.y = root.y + length;
    tip.vx = 0.0f;
    tip.vy = 0.0f;
    tip.ax = 0.0f;
    tip.ay = 0.0f;
    tip.fx = 0.0f;
    tip.fy = 0.0f;
    // The root's measured motion ran away too (or fed the run-away): it starts
    // again at rest where it is, so the next step sees no jolt from it.
    root.vx = 0.0f;
    root.vy = 0.0f;
    root.ax = 0.0f;
    root.ay = 0.0f;
    root.fx = 0.0f;
    root.fy = 0.0f;
    root.lastX = root.x;
    root.lastY = root.y;
    root.lastVX = 0.0f;
    root.lastVY = 0.0f;
    setup();
}

}  // namespace kinemo
