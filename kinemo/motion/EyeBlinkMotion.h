#pragma once

#include "kinemo/memory/LDObject.h"
#include "kinemo/type/LDString.h"

namespace kinemo {

class AKinemoModel;

// Automatic blinking: at random intervals both eyes close, stay closed and open
// again, written into the model's two eye-opening parameters. Call setParam once
// a frame before the model's update (after the motion queue when the blink is to
// win over motions). Timing follows the animation clock
// (UtSystem::getUserTimeMSec), not the number of frames. Not a motion: it keeps
// its own timing and is not played through a queue.
class EyeBlinkMotion : public LDObject {
public:
    // States of eyeState.
    static constexpr int STATE_FIRST = 0;     // before the first frame; writes 1
    static constexpr int STATE_INTERVAL = 1;  // open, waiting for nextBlinkTime; writes 1
    static constexpr int STATE_CLOSING = 2;   // writes 1 - t
    static constexpr int STATE_CLOSED = 3;    // writes 0
    static constexpr int STATE_OPENING = 4;   // writes t

    // Defaults: interval 4000 ms, closing 100 ms, closed 50 ms, opening 150 ms,
    // parameters "PARAM_EYE_L_OPEN" and "PARAM_EYE_R_OPEN", closeIfZero true.
    EyeBlinkMotion();
    virtual ~EyeBlinkMotion();

    // Mean time between blinks in ms; used when the next blink is scheduled.
    void setInterval(int blinkIntervalMsec);
    // Lengths of the three phases in ms. A length of 0 or less ends its phase at
    // the first frame spent in it.
    void setEyeMotion(int closingMotionMsec, int closedMotionMsec, int openingMotionMsec);
    // true (default): the written values run from 1 (open) to 0 (closed); false:
    // every written value is negated (-1 open, -0 closed).
    void setCloseIfZero(bool closeIfZero) { this->closeIfZero = closeIfZero; }
    bool isCloseIfZero() const { return closeIfZero; }

    // A new random start time for the next blink, in ms of the animation clock:
    // now plus 0 ... 2 x interval - 1 ms, uniformly (lrand48, which the library
    // never seeds). Not stored.
    long long calcNextBlink();

    // Advances the blink to the current animation time and writes both eye
    // parameters with weight 1 (left, then right); a model without them gets them.
    void setParam(AKinemoModel* model);

    int getEyeState() const { return eyeState; }
    // The start of the next blink in ms; meaningful once the first frame ran.
    long long getNextBlinkTime() const { return nextBlinkTime; }
    // The start of the current closing, closed or opening phase in ms.
    long long getStateStartTime() const { return stateStartTime; }

private:
    // Progress through a phase of phaseMsec that started at stateStartTime:
    // elapsed / length in double, narrowed to float; 1 for a length of 0 or less.
    float phaseProgress(long long now, int phaseMsec) const;
    // Enters the interval and schedules the next blink; answers the value 1.
    float startInterval();

    long long nextBlinkTime;   // ms; set by the first frame
    int eyeState;              // one of the STATE_ values
    long long stateStartTime;  // ms; set when a blink starts
    bool closeIfZero;          // false: written values are negated
    LDString eyeID_L;          // name of the left eye's opening parameter
    LDString eyeID_R;          // name of the right eye's opening parameter
    int blinkIntervalMsec;     // mean time between blinks, ms
    int closingMotionMsec;     // ms
    int closedMotionMsec;      // ms
    int openingMotionMsec;     // ms
};

}  // namespace kinemo
