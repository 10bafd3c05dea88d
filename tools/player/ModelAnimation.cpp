/*
 * Plays motion files on a model one after another, with optional blinking and hair strands moved
 * by physics. setUp loads the motions and the strand file beforehand and stops at the first
 * problem, with a message that starts with the option concerned; blinking is switched on
 * separately by enableBlink. After that, playMotions starts or advances the sequence and lets the
 * queue write to the model, and playBlinkAndHair applies the blinker and then the strands. Both go
 * by UtSystem's user time, which also fixes when a cross-fade begins. The motions are owned here
 * while the queue works with plain pointers to them.
 */
#include "tools/player/ModelAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "kinemo/model/AKinemoModel.h"
#include "kinemo/motion/EyeBlinkMotion.h"
#include "kinemo/motion/KinemoMotion.h"
#include "kinemo/motion/MotionQueueManager.h"
#include "kinemo/physics/PhysicsHair.h"
#include "kinemo/util/UtSystem.h"
#include "tools/common/InputFile.h"
#include "tools/player/ModelPlayer.h"

namespace kinemo {
namespace tools {

namespace {

using Json = nlohmann::json;

// Reads one strand description; answers false with *problem "POINTER: what".
class StrandReader {
public:
    // Keeps a reference and a pointer, so the player and the string must outlive the reader. One
    // reader serves a whole strand file.
    StrandReader(const ModelPlayer& player, std::string* problem) : player(player), problem(problem) {}

    // Always answers false, so that a check can report and leave in one statement.
    bool fail(const std::string& pointer, const std::string& message) {
        *problem = pointer + ": " + message;
        return false;
    }

    // An absent key counts as success and leaves *value alone, so the caller must put the default
    // there first.
    bool number(const Json& object, const std::string& pointer, const char* key, float* value) {
        if (!object.contains(key)) return true;
        // On a const object, operator[] must not be asked for a key that is absent, which is why
        // contains comes before it.
        const Json& entry = object[key];
        if (!entry.is_number() || !std::isfinite(entry.get<double>())) {
            return fail(pointer + "/" + key, "is " + entry.dump() + "; a finite number is needed");
        }
        *value = entry.get<float>();
        return true;
    }

    // Refusing unknown keys catches misspellings: "lenght" is reported with its pointer instead of
    // silently leaving the default length in force. An empty object passes.
    bool keys(const Json& object, const std::string& pointer, std::initializer_list<const char*> allowed) {
        if (!object.is_object()) return fail(pointer, "is " + object.dump() + "; an object is needed");
        for (auto entry = object.begin(); entry != object.end(); ++entry) {
            bool known = false;
            for (const char* key : allowed) known = known || entry.key() == key;
            if (!known) return fail(pointer + "/" + entry.key(), "unknown key");
        }
        return true;
    }

    // A source or target: its kind (one of kinds), parameter, scale, weight.
    bool link(const Json& object, const std::string& pointer, const std::vector<std::string>& kinds,
              int* kind, std::string* parameter, float* scale, float* weight) {
        if (!keys(object, pointer, {"kind", "parameter", "scale", "weight"})) return false;
        *kind = -1;
        // The answer is the position in kinds, which readHair uses as an index into its table of
        // enum values. A kind that is absent, unknown or not a string matches nothing and leaves
        // -1.
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            if (object.contains("kind") && object["kind"] == kinds[k]) *kind = (int)k;
        }
        if (*kind < 0) {
            std::string names;
            for (const std::string& name : kinds) names += (names.empty() ? "\"" : ", \"") + name + "\"";
            return fail(pointer + "/kind", "needs one of " + names);
        }
        if (!object.contains("parameter") || !object["parameter"].is_string()) {
            return fail(pointer + "/parameter", "needs the name of a parameter");
        }
        *parameter = object["parameter"].get<std::string>();
        // The name is checked against the model here, so a wrong one stops the set-up with its
        // place in the file.
        if (!player.definesParameter(*parameter)) {
            return fail(pointer + "/parameter", "the model defines no parameter \"" + *parameter + "\"");
        }
        *scale = 1.0f;
        *weight = 1.0f;
        // The second number is read only if the first was good, so the message about the scale is
        // not overwritten.
        return number(object, pointer, "scale", scale) && number(object, pointer, "weight", weight);
    }

private:
    const ModelPlayer& player;
    // Written only by fail. While no check has failed it stays as it was, and readHair tells by
    // its emptiness that keys had no complaint.
    std::string* problem;
};

}  // namespace

// The queue exists from the start, so the playing methods use it without a null test.
ModelAnimation::ModelAnimation() : queue(new MotionQueueManager()) {}

ModelAnimation::~ModelAnimation() {
    // The queue's entries point at the motions.
    queue.reset();
}

// The first failure ends the set-up, but what was loaded before it stays in the object. An empty
// hairPath means no strands.
bool ModelAnimation::setUp(const std::vector<std::string>& motionPaths, bool loop, bool crossFade,
                           const std::string& hairPath, const ModelPlayer& player, std::string* error) {
    std::string message;
    for (const std::string& path : motionPaths) {
        if (!addMotion(path, &message)) {
            *error = "--motion " + message;
            return false;
        }
    }
    setLoop(loop);
    setCrossFade(crossFade);
    if (!hairPath.empty() && !readHair(hairPath, player, &message)) {
        *error = "--hair " + message;
        return false;
    }
    return true;
}

// motions takes ownership of the loaded motion, and its path is appended in the same step, so an
// index means the same motion in both lists.
bool ModelAnimation::addMotion(const std::string& path, std::string* error) {
    std::vector<std::uint8_t> bytes;
    std::string message;
    if (!InputFile::read(path, &bytes, &message)) {
        *error = path + ": cannot read the motion: " + message;
        return false;
    }
    KinemoMotion* motion = KinemoMotion::loadMotion(bytes.data(), (int)bytes.size());
    if (motion == nullptr) {
        *error = path + ": the motion cannot be made (out of memory)";
        return false;
    }
    motions.emplace_back(motion);
    motionPaths.push_back(path);
    return true;
}

// srand48 sets state shared by the whole process, so other users of that family of generators are
// reseeded too. It runs before the blinker is made, so that the seed already holds during its
// construction. A second call replaces the blinker.
void ModelAnimation::enableBlink(long seed) {
    srand48(seed);
    blink.reset(new EyeBlinkMotion());
}

// Strands are appended as they are read: if the third is bad, the first two remain in strands and
// the answer is false.
bool ModelAnimation::readHair(const std::string& path, const ModelPlayer& player, std::string* error) {
    std::vector<std::uint8_t> bytes;
    std::string message;
    if (!InputFile::read(path, &bytes, &message)) {
        *error = path + ": cannot read the hair strands: " + message;
        return false;
    }
    Json root;
    try {
        root = Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::exception& exception) {
        *error = path + ": bad JSON: " + exception.what();
        return false;
    }
    StrandReader reader(player, &message);
    // The tests run from left to right: keys proves that root is an object, contains that the
    // entry is there, and only then is its type looked at. If keys was content, message is empty
    // and the fixed text stands in.
    if (!reader.keys(root, "", {"strands"}) || !root.contains("strands") || !root["strands"].is_array()) {
        *error = path + ": " +
                 (message.empty() ? std::string("/strands: an array of strands is needed") : message);
        return false;
    }
    const Json& list = root["strands"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string pointer = "/strands/" + std::to_string(i);
        const Json& strand = list[i];
        // These hold for every key the strand leaves out, because number does not touch the value
        // of an absent key.
        float length = 0.3f, airResistance = 0.5f, mass = 0.1f, fixedStep = 0.0f;
        if (!reader.keys(strand, pointer,
                         {"length", "airResistance", "mass", "fixedStep", "sources", "targets"}) ||
            !reader.number(strand, pointer, "length", &length) ||
            !reader.number(strand, pointer, "airResistance", &airResistance) ||
            !reader.number(strand, pointer, "mass", &mass) ||
            !reader.number(strand, pointer, "fixedStep", &fixedStep)) {
            *error = path + ":" + message;
            return false;
        }
        std::unique_ptr<PhysicsHair> hair(new PhysicsHair(length, airResistance, mass));
        // Zero, the default, and negative values both leave the strand's stepping as PhysicsHair
        // sets it up.
        if (fixedStep > 0.0f) hair->setFixedStep(fixedStep);
        for (const char* side : {"sources", "targets"}) {
            const bool sources = side[0] == 's';
            // Either side may be left out; the strand then simply gets no links of that sort.
            if (!strand.contains(side)) continue;
            if (!strand[side].is_array()) {
                *error = path + ":" + pointer + "/" + side + ": an array is needed";
                return false;
            }
            for (std::size_t k = 0; k < strand[side].size(); ++k) {
                int kind = 0;
                std::string parameter;
                float scale = 1.0f, weight = 1.0f;
                // The order here must match SOURCE_KINDS and TARGET_KINDS below, since link
                // answers a position: "gravityAngle" is 2 and picks SOURCE_GRAVITY_ANGLE. Adding a
                // kind means extending both lists at the same place.
                const std::vector<std::string> kinds =
                    sources ? std::vector<std::string>{"x", "y", "gravityAngle"}
                            : std::vector<std::string>{"angle", "angularVelocity"};
                if (!reader.link(strand[side][k], pointer + "/" + side + "/" + std::to_string(k), kinds,
                                 &kind, &parameter, &scale, &weight)) {
                    *error = path + ":" + message;
                    return false;
                }
                // The local string ends with this round of the loop, so the strand is given a
                // pointer to the copy kept in the member.
                parameterNames.push_back(parameter);
                const char* name = parameterNames.back().c_str();
                if (sources) {
                    static const PhysicsHair::Src SOURCE_KINDS[] = {PhysicsHair::SOURCE_ANCHOR_X,
                                                                    PhysicsHair::SOURCE_ANCHOR_Y,
                                                                    PhysicsHair::SOURCE_GRAVITY_ANGLE};
                    hair->addSrcParam(SOURCE_KINDS[kind], name, scale, weight);
                } else {
                    static const PhysicsHair::Target TARGET_KINDS[] = {PhysicsHair::TARGET_ANGLE,
                                                                       PhysicsHair::TARGET_ANGULAR_VELOCITY};
                    hair->addTargetParam(TARGET_KINDS[kind], name, scale, weight);
                }
            }
        }
        // Reached only when all links were good, so strands never holds a half-read strand.
        strands.push_back(std::move(hair));
    }
    return true;
}

// An index out of range changes nothing. Otherwise the index and the start time are set together,
// because nextMotionIsDue computes the end of the current motion from both.
void ModelAnimation::startMotion(int index) {
    if (index < 0 || index >= (int)motions.size()) return;
    current = index;
    currentStartMSec = UtSystem::getUserTimeMSec();
    queue->startMotion(motions[index].get(), false);
}

// Of three motions, 0 is followed by 1 and 2 by 0 when the sequence loops, else by -1 for none. A
// single looping motion follows itself.
int ModelAnimation::nextMotion() const {
    if (current + 1 < (int)motions.size()) return current + 1;
    return loopSequence ? 0 : -1;
}

// Answers true for a finished queue even when nothing follows, so playMotions asks nextMotion as
// well. The test of current and nextMotion keeps -1 from being used as an index below.
bool ModelAnimation::nextMotionIsDue() {
    if (queue->isFinished()) return true;
    if (!crossFadeSequence || current < 0 || nextMotion() < 0) return false;
    // A motion that loops by itself never ends: nothing follows it.
    const long long duration = motions[current]->getDurationMSec();
    if (duration < 0) return false;
    // The next motion starts early by its own fade-in: a motion of 4000 ms followed by one with a
    // fade-in of 1000 ms gives way after 3000 ms. The cap keeps the overlap within the motion, so
    // one of 500 ms gives way at once and not before its own start.
    const long long overlap = std::min<long long>(motions[nextMotion()]->getFadeIn(), duration);
    return UtSystem::getUserTimeMSec() >= currentStartMSec + duration - overlap;
}

// The first call starts motion 0, and a call starts at most one motion. The queue is updated after
// that, so a motion just started already takes part in this call.
void ModelAnimation::playMotions(AKinemoModel& model) {
    if (motions.empty()) return;
    if (current < 0) {
        startMotion(0);
    } else if (nextMotionIsDue() && nextMotion() >= 0) {
        startMotion(nextMotion());
    }
    queue->updateParam(&model);
}

void ModelAnimation::playBlinkAndHair(AKinemoModel& model) {
    if (blink != nullptr) blink->setParam(&model);
    // Read once, so that all strands are brought to the same moment.
    const long long now = UtSystem::getUserTimeMSec();
    for (const auto& hair : strands) hair->update(&model, now);
}

}  // namespace tools
}  // namespace kinemo
