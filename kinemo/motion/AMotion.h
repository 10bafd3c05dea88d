#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

class AKinemoModel;
class MotionQueueEnt;

// Anything that writes a model's parameters as a function of time, with a
// fade-in, a fade-out, an overall weight and a start offset. All playback state
// lives in the MotionQueueEnt that plays the motion, so one motion may be played
// by several entries at once. Times are milliseconds of the animation clock
// (UtSystem::getUserTimeMSec).
class AMotion : public LDObject {
public:
    // Fade-in and fade-out of 1000 ms, weight 1, no offset.
    AMotion();
    virtual ~AMotion();

    // ---- Virtual operations, in slot order --------------------------------------

    // The playback length in ms, or -1 when the motion has no end of its own
    // (always -1 here).
    virtual int getDurationMSec();
    // The length of one pass in ms, or -1 (always -1 here).
    virtual int getLoopDurationMSec();
    // Writes the model's parameters for the time timeMSec with the combined fade
    // weight; may move the entry's times or set its finished flag.
    virtual void updateParamExe(AKinemoModel* model, long long timeMSec, float weight,
                                MotionQueueEnt* ent) = 0;

    // ---- Playback ---------------------------------------------------------------

    // One frame of the entry ent (not owned): does nothing while the entry is not
    // available or already finished. Reads the clock once; at the entry's first
    // update places its start offsetMSec before now, starts the fade-in now and,
    // unless a fade-out was scheduled already, sets its end from the duration.
    // Then hands weight x fade-in x fade-out to updateParamExe and marks the entry
    // finished once now lies after a positive end time.
    void updateParam(AKinemoModel* model, MotionQueueEnt* ent);

    // Cubic ease in and out over totalTime (ms) with acceleration phases of
    // accelerateTime (ms): 0 at or before time 0, 1 at or after totalTime. A
    // totalTime of 0 or less answers 0 for time <= 0 and 1 otherwise. Offered to
    // motion implementations; the library does not call it.
    float getEasing(float time, float totalTime, float accelerateTime);

    // ---- Settings, read at the next update --------------------------------------

    // Fade-in length in ms; 0: no fade-in.
    void setFadeIn(int fadeInMSec) { this->fadeInMSec = fadeInMSec; }
    int getFadeIn() const { return fadeInMSec; }
    // Fade-out length in ms; 0: no fade-out.
    void setFadeOut(int fadeOutMSec) { this->fadeOutMSec = fadeOutMSec; }
    int getFadeOut() const { return fadeOutMSec; }
    // Overall weight, multiplied into the fade weight.
    void setWeight(float weight) { this->weight = weight; }
    float getWeight() const { return weight; }
    // How far into the motion playback starts, in ms.
    void setOffsetMSec(int offsetMSec) { this->offsetMSec = offsetMSec; }
    int getOffsetMSec() const { return offsetMSec; }

protected:
    int fadeInMSec;   // ms, default 1000; 0 means no fade-in
    int fadeOutMSec;  // ms, default 1000; 0 means no fade-out
    float weight;     // default 1
    // ms, default 0: the playback's start time lies this far before its first update.
    int offsetMSec;

private:
    // Step of updateParam: the first update of an entry.
    void startEntry(MotionQueueEnt* ent, long long now);
};

}  // namespace kinemo
