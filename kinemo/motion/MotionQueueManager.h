#pragma once

#include "kinemo/memory/LDObject.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class AKinemoModel;
class AMotion;
class MemoryHolderFixed;
class MemoryParam;
class MotionQueueEnt;

// Plays motions onto one model: starting a motion fades out every motion that is
// already playing, so old motions fade out while the new one fades in. Once a
// frame, before the model's update and draw, updateParam lets every playing
// motion write its parameters in the order they were started (the newest has the
// last word) and removes the finished ones. Each started motion is one
// MotionQueueEnt, known by its serial number.
class MotionQueueManager : public LDObject {
public:
    // An empty queue with its own page holder "MotionQueueManager" (2048-byte
    // pages) for the entry list.
    MotionQueueManager();
    // Deletes every entry from the last to the first (each with its motion when
    // it owns it), then the list, the MemoryParam and the holder.
    virtual ~MotionQueueManager();

    // Tells every playing entry to fade out over its motion's fade-out length
    // from now, then adds an entry for motion (not null) that starts at the next
    // update. With autoDelete the queue owns the motion and deletes it once the
    // last of its entries that plays it is gone. Answers the new entry's serial
    // number, or -1 for a null motion (the fade-outs happen all the same).
    int startMotion(AMotion* motion, bool autoDelete);
    // One frame of every entry in start order; the entries that finish in it are
    // deleted after writing their parameters. True when at least one entry with
    // a motion was updated.
    bool updateParam(AKinemoModel* model);
    // True when no entry is still playing (also for an empty queue).
    bool isFinished();
    // False only while an entry with that serial number is in the queue and not
    // finished.
    bool isFinished(int motionQueueEntNo);
    // Deletes every entry at once, without fading; the parameters keep the values
    // the motions wrote last.
    void stopAllMotions();
    // The entry with that serial number, owned by the queue, or null.
    MotionQueueEnt* getMotionQueueEnt(int motionQueueEntNo);
    // Lists the entries.
    void DUMP();

    // Print a line for every start, fade-out and finish.
    void setMotionDebugMode(bool motionDebugMode) { this->motionDebugMode = motionDebugMode; }

private:
    // Deletes the entry at index and removes its slot. An owned motion that
    // another entry still plays passes to that entry instead of being deleted.
    void deleteEntry(int index);

    // ---- Fields, in design order ---------------------------------------------

    // The entries, oldest first; owned with their elements (which come from the
    // temporary memory).
    LDVector<MotionQueueEnt*>* motions;
    bool motionDebugMode;  // false at first
    // Allocation context of the entry list's storage; owned.
    MemoryParam* memoryParam;
    // The page holder behind memoryParam; owned.
    MemoryHolderFixed* memoryHolder;

    MotionQueueManager(const MotionQueueManager&) = delete;
    MotionQueueManager& operator=(const MotionQueueManager&) = delete;
};

}  // namespace kinemo
