#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace kinemo {

class AKinemoModel;
class EyeBlinkMotion;
class KinemoMotion;
class MotionQueueManager;
class PhysicsHair;

namespace tools {

class ModelPlayer;

// What moves a model in the viewing tools besides its parameter settings:
// motion files played through a motion queue, eye blinking and hair strands,
// all on the library's animation clock (UtSystem::getUserTimeMSec), so a
// pinned clock gives the same frames on every run.
//
// Motions play in the order given, each from its start once the one before it
// finished; with looping the sequence starts again after the last. With
// cross-fading each next motion starts while the one before still plays, its
// fade-in over the end of the one before, so the queue blends the two. Hair
// strands come from a JSON file:
//
//   {"strands": [{
//      "length": 0.3, "airResistance": 0.5, "mass": 0.1, "fixedStep": 0.01,
//      "sources": [{"kind": "x", "parameter": "PARAM_ANGLE_X", "scale": 0.01, "weight": 1}],
//      "targets": [{"kind": "angle", "parameter": "PARAM_HAIR_FRONT", "scale": 1, "weight": 1}]}]}
//
// length, airResistance and mass default to 0.3, 0.5 and 0.1; fixedStep (in
// seconds) is optional and steps the strand in equal slices of time. A source's
// kind is "x" or "y" (it moves the strand's root) or "gravityAngle"; a target's
// kind is "angle" (degrees) or "angularVelocity" (degrees per second); scale
// and weight default to 1. Every parameter named must be one the model defines.
class ModelAnimation {
public:
    // Where the tools start the library's animation clock, in milliseconds:
    // the clock's 0 stands for the wall clock, so a pinned clock starts later.
    static constexpr long long CLOCK_START_MSEC = 1000;

    ModelAnimation();
    ~ModelAnimation();

    ModelAnimation(const ModelAnimation&) = delete;
    ModelAnimation& operator=(const ModelAnimation&) = delete;

    // Reads a motion file and adds it to the sequence; false with *error
    // naming the file.
    bool addMotion(const std::string& path, std::string* error);
    // Whether the sequence starts again after its last motion.
    void setLoop(bool loop) { loopSequence = loop; }
    // Whether each next motion starts its fade-in before the one before ends.
    void setCrossFade(bool crossFade) { crossFadeSequence = crossFade; }
    // What the tools' command lines give: the motions in order, looping and
    // cross-fading, and the hair strands of hairPath (none when empty). False
    // with *error ("--motion ..." or "--hair ...") for the first that fails.
    bool setUp(const std::vector<std::string>& motionPaths, bool loop, bool crossFade,
               const std::string& hairPath, const ModelPlayer& player, std::string* error);
    // Blinks both eyes, with lrand48 seeded by seed so that runs repeat.
    void enableBlink(long seed);
    // Reads the hair strands of a JSON file; every parameter they name must
    // be defined by the player's model. False with *error naming the file and
    // the place (a JSON pointer, or line and column for bad JSON).
    bool readHair(const std::string& path, const ModelPlayer& player, std::string* error);

    // Starts motion index of the sequence now, cross-fading from what plays
    // (the viewer's motion key). The sequence goes on after it.
    void startMotion(int index);
    int getMotionCount() const { return (int)motions.size(); }
    // The motion started last, or -1 when none has started yet.
    int getCurrentMotion() const { return current; }
    const std::string& getMotionPath(int index) const { return motionPaths[index]; }
    int getStrandCount() const { return (int)strands.size(); }
    bool isBlinking() const { return blink != nullptr; }

    // Motions for the frame at the current clock: what plays writes its
    // parameters, and the next motion of the sequence starts when the queue
    // has finished.
    void playMotions(AKinemoModel& model);
    // Blinking and hair for the frame, after every other parameter was set:
    // the strands follow their sources' final values.
    void playBlinkAndHair(AKinemoModel& model);

private:
    // The index that follows the current motion, or -1 at the end of a sequence
    // that does not loop.
    int nextMotion() const;
    // Whether the next motion starts now: the queue has finished, or with
    // cross-fading the current motion is within the next one's fade-in of its end.
    bool nextMotionIsDue();

    std::vector<std::unique_ptr<KinemoMotion>> motions;
    std::vector<std::string> motionPaths;
    std::unique_ptr<MotionQueueManager> queue;
    bool loopSequence = false;
    bool crossFadeSequence = false;
    int current = -1;
    // Animation time at which the current motion started.
    long long currentStartMSec = 0;
    std::unique_ptr<EyeBlinkMotion> blink;
    std::vector<std::unique_ptr<PhysicsHair>> strands;
    // The strands keep pointers to their parameter names: the names live here.
    std::deque<std::string> parameterNames;
};

}  // namespace tools
}  // namespace kinemo
