#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

class AMotion;

// One playback of one motion: its timing, its serial number and whether it owns
// the motion. Created by the motion queue; read and written by
// AMotion::updateParam, by the concrete motion and by the queue. Times are
// milliseconds of the animation clock; a negative time is not set.
class MotionQueueEnt : public LDObject {
public:
    // Not started, available, no motion, times not set; takes the next serial number.
    MotionQueueEnt();
    // Deletes the motion (through its virtual destructor) when autoDelete is set.
    virtual ~MotionQueueEnt();

    // Schedules the end of the playback fadeOutMSec from now, unless it was
    // already due to end sooner: a fade-out only ever brings the end closer.
    void startFadeout(long long fadeOutMSec);

    // ---- Fields, in design order ---------------------------------------------

    // The entry owns the motion and deletes it when it is destroyed.
    bool autoDelete;
    // The motion being played; owned only when autoDelete is set. May be null.
    AMotion* motion;
    // The entry is played only while this is true; while false it is frozen.
    // Nothing in the library clears it.
    bool available;
    // The playback has ended; the queue deletes the entry right after the update
    // that set it.
    bool finished;
    // The first update has happened.
    bool started;
    // Time from which the motion's frames are counted; -1 until the first update.
    long long startTimeMSec;
    // Time at which the fade-in began; set at the first update.
    long long fadeInStartTimeMSec;
    // Time at which the playback ends; negative: open-ended.
    long long endTimeMSec;
    // The entry's serial number: unique in the process, never reused.
    int motionQueueEntNo;
    // Time of the latest update; set at the first update.
    long long lastUpdateTimeMSec;
    // Combined fade weight of the latest update; set at the first update.
    float lastWeight;

    // The next serial number: 0 at process start, incremented by every entry
    // constructed in any queue. Never reset, also not by Kinemo::dispose.
    static int static_motionQueueEntNo;

private:
    MotionQueueEnt(const MotionQueueEnt&) = delete;
    MotionQueueEnt& operator=(const MotionQueueEnt&) = delete;
};

}  // namespace kinemo
