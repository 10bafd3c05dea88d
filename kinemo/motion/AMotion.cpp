/*
 * Wraps a motion's parameter writing in start, fade and end handling. On each update, updateParam
 * starts a fresh entry through startEntry, combines the weights, passes the result to the
 * subclass's updateParamExe and then checks for the end. Timing state is written to the entry
 * while the motion's own settings are only read. getEasing stands apart and uses nothing but its
 * arguments.
 */
#include "kinemo/motion/AMotion.h"

#include "kinemo/motion/MotionQueueEnt.h"
#include "kinemo/motion/UtMotion.h"
#include "kinemo/util/UtSystem.h"

namespace kinemo {

namespace {

// Inner control values of the cubic easing: the floats nearest these six-digit
// decimals, on purpose not 1/3 and 2/3.
const float EASING_ONE_THIRD = 0.333333f;
const float EASING_TWO_THIRDS = 0.666666f;

}  // namespace

AMotion::AMotion() : fadeInMSec(1000), fadeOutMSec(1000), weight(1.0f), offsetMSec(0) {}

AMotion::~AMotion() {}

int AMotion::getDurationMSec() {
    return -1;
}

int AMotion::getLoopDurationMSec() {
    return -1;
}

void AMotion::updateParam(AKinemoModel* model, MotionQueueEnt* ent) {
    if (!ent->available || ent->finished) return;

    const long long now = UtSystem::getUserTimeMSec();
    if (!ent->started) startEntry(ent, now);

    // The zero test also avoids a division by zero. With a 1000 ms fade, 250 ms after its start
    // the easing receives 0.25.
    const float fadeInWeight =
        (fadeInMSec == 0) ? 1.0f
                          : UtMotion::getEasingSine(static_cast<float>(now - ent->fadeInStartTimeMSec) /
                                                    static_cast<float>(fadeInMSec));
    // A negative end time means no end is set, so nothing fades out. Otherwise the remaining time
    // counts: 200 ms before the end of a 1000 ms fade gives 0.2.
    const float fadeOutWeight = (fadeOutMSec == 0 || ent->endTimeMSec < 0)
                                    ? 1.0f
                                    : UtMotion::getEasingSine(static_cast<float>(ent->endTimeMSec - now) /
                                                              static_cast<float>(fadeOutMSec));
    const float combinedWeight = weight * fadeInWeight * fadeOutWeight;

    ent->lastUpdateTimeMSec = now;
    ent->lastWeight = combinedWeight;
    updateParamExe(model, now, combinedWeight, ent);

    // Tested after updateParamExe because that call may move the end time. At exactly the end time
    // the entry still plays on.
    if (ent->endTimeMSec > 0 && now > ent->endTimeMSec) ent->finished = true;
}

void AMotion::startEntry(MotionQueueEnt* ent, long long now) {
    ent->started = true;
    // With now 5000 and an offset of 300, the start is 4700 while the fade-in still begins at
    // 5000; a duration of 2000 then ends at 6700.
    ent->startTimeMSec = now - offsetMSec;
    ent->fadeInStartTimeMSec = now;
    const int durationMSec = getDurationMSec();
    // A fade-out scheduled before the first update keeps its end.
    if (ent->endTimeMSec < 0) {
        ent->endTimeMSec = (durationMSec <= 0) ? -1 : ent->startTimeMSec + durationMSec;
    }
}

float AMotion::getEasing(float time, float totalTime, float accelerateTime) {
    // Without a length the curve is a step at time 0 (time / totalTime would be
    // NaN or of the wrong sign).
    if (totalTime <= 0.0f) return (time <= 0.0f) ? 0.0f : 1.0f;

    const float t = time / totalTime;
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;

    const float p = accelerateTime / totalTime;
    // For totalTime 1000 and accelerateTime 200, p is 0.2, q 0.8 and s 0.36, which gives y1 of
    // about 0.352 and y2 of about 0.648.
    const float q = 1.0f - p;
    const float s = 1.0f - q * q;
    const float y1 = (q * EASING_ONE_THIRD) * s + (p * EASING_TWO_THIRDS + q * EASING_ONE_THIRD) * (1.0f - s);
    const float y2 =
        (p + q * EASING_TWO_THIRDS) * s + (p * EASING_ONE_THIRD + q * EASING_TWO_THIRDS) * (1.0f - s);

    // Power form of a cubic Bezier from 0 to 1 with inner values y1 and y2. The three coefficients
    // sum to 1, so the curve meets the clamp at t = 1.
    const float cubic = 1.0f - 3.0f * y2 + 3.0f * y1;
    const float square = 3.0f * y2 - 6.0f * y1;
    const float linear = 3.0f * y1;
    return cubic * (t * t * t) + square * (t * t) + linear * t;
}

}  // namespace kinemo
