/*
 * Moves the real and scaled clocks on from one real delta.
 */
#include "engine/core/Time.h"

#include "engine/core/Assert.h"

void Time::SetTimeScale(float scale) { _scale = scale < 0 ? 0 : scale; }

void Time::SetFixedStep(float seconds) {
    SF_ASSERT(seconds > 0, "the physics step must be positive");
    _fixedStep = seconds;
}

void Time::Advance(double realDelta) {
    _frame += 1;
    _unscaledDelta = static_cast<float>(realDelta);
    _realSinceStart += realDelta;
    // The total takes the double, so the float delta's rounding never accumulates in it.
    double scaled = realDelta * _scale;
    _delta = static_cast<float>(scaled);
    _sinceStart += scaled;
}
