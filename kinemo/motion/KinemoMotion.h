#pragma once

#include "kinemo/motion/AMotion.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class LDString;
class MemoryHolderFixed;
class MemoryParam;
class Motion;

// A key-frame motion: tracks of values sampled at one frame rate, read from a
// motion file (.kmotion) and played onto a model's parameters through the motion
// queue. Every track blends from the parameter's current value toward its own,
// so motions with a weight below 1 pull parameters part of the way.
//
// The motion file is text, read byte by byte; lines end at '\n' or '\r'.
//   # comment                     up to the end of the line
//   $fps=24                       frames per second, taken only within 5 < fps < 121
//   $fadein=500  $fadeout=500     the motion's fade lengths in ms, taken when >= 0
//   PARAM_ANGLE_X=0,10,20         a parameter track: one value per frame
//   VISIBLE:PARTS_01=1,0          a visibility track, written unweighted
//   FADEIN:PARAM_ANGLE_X=200      a track's own fade-in (FADEOUT: its fade-out) in
//                                 ms, wherever the track's own line stands
//   LAYOUT:X=...                  a layout track: kept, never applied
// A key is the text from its first letter or '_' up to '=', blanks included.
// Values are separated by blanks, tabs and commas; other text is skipped, and
// every number after '=' is a value. Malformed text never fails a load.
class KinemoMotion : public AMotion {
public:
    // An empty motion at 30 fps with its own page holder "KinemoMotion"; a
    // playback of it finishes at its first update.
    KinemoMotion();
    // Deletes the tracks from the last to the first, then the track list, the
    // MemoryParam and the holder.
    virtual ~KinemoMotion();

    // ---- Virtual operations, in slot order --------------------------------------

    // -1 while looping, else getLoopDurationMSec().
    virtual int getDurationMSec() override;
    // The length of one pass in ms: maxLength frames at fps, truncated, at most INT_MAX.
    virtual int getLoopDurationMSec() override;
    // Writes the frame at timeMSec of every track (see the class comment) and
    // ends or restarts the pass after the last frame.
    virtual void updateParamExe(AKinemoModel* model, long long timeMSec, float weight,
                                MotionQueueEnt* ent) override;

    // ---- Loading ------------------------------------------------------------------

    // A new motion (from the temporary memory; the caller owns it) parsed from
    // size bytes of motion file at buf (not owned, need not end in a zero byte).
    // Parsing never fails; null only when memory ran out.
    static KinemoMotion* loadMotion(const void* buf, int size);
    // The same from the file at filePath; null, with error 1001 stored through
    // Kinemo::setError, when the file cannot be read.
    static KinemoMotion* loadMotion(const LDString& filePath);

    // ---- Per-track fades (ms; negative: the motion's own) --------------------------

    // Sets the fade of the first track named paramID; nothing when no track has
    // that name.
    void setParamFadeIn(const char* paramID, int msec);
    void setParamFadeOut(const char* paramID, int msec);
    // The fade of the first track named paramID, or -1 when there is none.
    int getParamFadeIn(const char* paramID);
    int getParamFadeOut(const char* paramID);

    // ---- Settings and state -----------------------------------------------------

    // Start again from frame 0 after the last frame (then there is no duration).
    void setLoop(bool loop) { this->loop = loop; }
    bool isLoop() const { return loop; }
    // When looping, play the fade-in again at each new pass.
    void setLoopFadeIn(bool loopFadeIn) { this->loopFadeIn = loopFadeIn; }
    bool isLoopFadeIn() const { return loopFadeIn; }

    // Frames per second of every track.
    float getFPS() const { return fps; }
    // Number of frames: the most values on any data line of the file.
    int getMaxLength() const { return maxLength; }
    // The played tracks in file order (parameter, visibility and layout tracks);
    // owned by the motion.
    int getMotionCount() const { return motions->size(); }
    Motion* getMotion(int index) const { return (*motions)[index]; }
    // Serial number of this motion object.
    int getMotionNo() const { return motionNo; }
    // The weight handed to the latest updateParamExe.
    float getLastWeight() const { return lastWeight; }

    // Prints every track's name, value count and first ten values.
    void dump();

    // Serial counter of the motion objects: 0 at process start, +1 per constructed motion.
    static int totalMotionNo;

private:
    // Steps of loading.
    void parse(const char* text, int size);
    int readSetting(const char* text, int start, int lineEnd);
    int readDataLine(const char* text, int start, int lineEnd, LDVector<Motion*>& fadeTracks);
    void applyTrackFades(LDVector<Motion*>& fadeTracks);
    // Step of updateParamExe: one parameter track's frame.
    void updateParamTrack(AKinemoModel* model, Motion* track, float x0, float x1, float frac, float weight,
                          float motionFadeIn, float motionFadeOut, long long timeMSec, MotionQueueEnt* ent);
    // The first track named paramID, or null.
    Motion* findTrack(const char* paramID);

    // ---- Fields, in design order ---------------------------------------------

    // The played tracks, in file order; owned with their elements. Fade tracks
    // never stay here.
    LDVector<Motion*>* motions;
    // Frames per second, 30 unless the file sets it.
    float fps;
    // Number of frames.
    int maxLength;
    // Length of one pass in ms, computed at load; -1 before.
    int loopDurationMSec;
    bool loop;        // false at first
    bool loopFadeIn;  // true at first
    int motionNo;
    float lastWeight;  // 0 at first
    // Allocation context of the tracks, their names and values; owned.
    MemoryParam* memoryParam;
    // The page holder behind memoryParam; owned.
    MemoryHolderFixed* memoryHolder;

    KinemoMotion(const KinemoMotion&) = delete;
    KinemoMotion& operator=(const KinemoMotion&) = delete;
};

}  // namespace kinemo
