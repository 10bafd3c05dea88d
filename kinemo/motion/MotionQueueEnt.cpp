/*
 * Keeps the timing of one motion playback and, when destroyed, deletes the motion if the entry
 * owns it.
 */
#include "kinemo/motion/MotionQueueEnt.h"

#include "kinemo/motion/AMotion.h"
#include "kinemo/util/SerialNumber.h"
#include "kinemo/util/UtSystem.h"

namespace kinemo {

int MotionQueueEnt::static_motionQueueEntNo = 0;

MotionQueueEnt::MotionQueueEnt()
    : autoDelete(false),
      motion(nullptr),
      available(true),
      finished(false),
      started(false),
      startTimeMSec(-1),
      fadeInStartTimeMSec(-1),
      endTimeMSec(-1),
      motionQueueEntNo(takeSerialNumber(static_motionQueueEntNo)),
      lastUpdateTimeMSec(-1),
      lastWeight(0.0f) {}

MotionQueueEnt::~MotionQueueEnt() {
    if (autoDelete && motion != nullptr) delete motion;
}

void MotionQueueEnt::startFadeout(long long fadeOutMSec) {
    const long long newEndTimeMSec = UtSystem::getUserTimeMSec() + fadeOutMSec;
    // A negative end is open and takes the new time. With an end at 5000, a 500 ms fade requested
    // at 4800 gives 5300 and changes nothing.
    if (endTimeMSec < 0 || endTimeMSec > newEndTimeMSec) endTimeMSec = newEndTimeMSec;
}

}  // namespace kinemo
