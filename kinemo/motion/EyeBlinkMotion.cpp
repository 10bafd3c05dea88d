/*
 * Drives a blink as a small state machine that setParam advances by at most one state per call.
 * Each call reads the clock, derives the eye value from the current state and the time spent in
 * it, and writes that value to both eyes. A new phase is timed from the frame that enters it, not
 * from the moment the previous one ran out, so a late frame delays the blink instead of skipping a
 * phase.
 */
#include "kinemo/motion/EyeBlinkMotion.h"

#include <cstdlib>

#include "kinemo/model/AKinemoModel.h"
#include "kinemo/util/UtSystem.h"

namespace kinemo {

EyeBlinkMotion::EyeBlinkMotion()
    : nextBlinkTime(0),
      eyeState(STATE_FIRST),
      stateStartTime(0),
      closeIfZero(true),
      eyeID_L("PARAM_EYE_L_OPEN"),
      eyeID_R("PARAM_EYE_R_OPEN"),
      blinkIntervalMsec(4000),
      closingMotionMsec(100),
      closedMotionMsec(50),
      openingMotionMsec(150) {}

EyeBlinkMotion::~EyeBlinkMotion() {}

void EyeBlinkMotion::setInterval(int blinkIntervalMsec) {
    this->blinkIntervalMsec = blinkIntervalMsec;
}

void EyeBlinkMotion::setEyeMotion(int closingMotionMsec, int closedMotionMsec, int openingMotionMsec) {
    this->closingMotionMsec = closingMotionMsec;
    this->closedMotionMsec = closedMotionMsec;
    this->openingMotionMsec = openingMotionMsec;
}

long long EyeBlinkMotion::calcNextBlink() {
    const long long now = UtSystem::getUserTimeMSec();
    // lrand48 yields 0 to 2^31 - 1, so r covers 0 to 1 with both ends included.
    const double r = static_cast<double>(lrand48()) / 2147483647.0;
    // In 64 bits: twice an interval of 2^30 ms or more does not fit an int.
    const long long span = 2LL * blinkIntervalMsec - 1;
    // With an interval of 4000 the span is 7999, so r = 0.5 schedules the blink 3999 ms from now
    // after truncation.
    return static_cast<long long>(static_cast<double>(now) + r * static_cast<double>(span));
}

float EyeBlinkMotion::phaseProgress(long long now, int phaseMsec) const {
    // A phase without length is over at once; elapsed / 0 would be NaN (or an
    // infinity), and NaN compares neither below nor at least 1.
    if (phaseMsec <= 0) return 1.0f;
    return static_cast<float>(static_cast<double>(now - stateStartTime) / static_cast<double>(phaseMsec));
}

float EyeBlinkMotion::startInterval() {
    eyeState = STATE_INTERVAL;
    nextBlinkTime = calcNextBlink();
    return 1.0f;
}

void EyeBlinkMotion::setParam(AKinemoModel* model) {
    const long long now = UtSystem::getUserTimeMSec();
    float value;
    switch (eyeState) {
        case STATE_INTERVAL:
            // The frame that starts the blink still writes 1; closing shows from the next call on.
            if (nextBlinkTime < now) {
                eyeState = STATE_CLOSING;
                stateStartTime = now;
            }
            value = 1.0f;
            break;
        case STATE_CLOSING: {
            float t = phaseProgress(now, closingMotionMsec);
            // At 40 ms of a 100 ms closing phase t is 0.4 and the value 0.6. A late frame can give
            // t above 1, so it is cut to 1 to keep the value from going below 0.
            if (t >= 1.0f) {
                eyeState = STATE_CLOSED;
                stateStartTime = now;
                t = 1.0f;
            }
            value = 1.0f - t;
            break;
        }
        case STATE_CLOSED:
            if (phaseProgress(now, closedMotionMsec) >= 1.0f) {
                eyeState = STATE_OPENING;
                stateStartTime = now;
            }
            value = 0.0f;
            break;
        case STATE_OPENING: {
            const float t = phaseProgress(now, openingMotionMsec);
            // Once opening is over, startInterval supplies the fully open value, so t never writes
            // more than 1.
            value = t < 1.0f ? t : startInterval();
            break;
        }
        default:  // STATE_FIRST and any unknown state
            value = startInterval();
            break;
    }
    // Applied after the switch, so the states can all work in the 0 to 1 range.
    if (!closeIfZero) value = -value;
    model->setParamFloat(eyeID_L.c_str(), value, 1.0f);
    model->setParamFloat(eyeID_R.c_str(), value, 1.0f);
}

}  // namespace kinemo
