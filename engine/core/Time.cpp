#include "engine/core/Time.h"

#include "engine/core/Assert.h"

namespace {
struct Clock {
    float delta = 0;
    float unscaledDelta = 0;
    double sinceStart = 0;
    double realSinceStart = 0;
    float scale = 1;
    float fixedStep = 0.02f;
    uint64_t frame = 0;
};
Clock gClock;
} // namespace

float Time::DeltaTime() { return gClock.delta; }
double Time::SinceStart() { return gClock.sinceStart; }
float Time::UnscaledDeltaTime() { return gClock.unscaledDelta; }
double Time::RealSinceStart() { return gClock.realSinceStart; }
float Time::TimeScale() { return gClock.scale; }
void Time::SetTimeScale(float scale) { gClock.scale = scale < 0 ? 0 : scale; }
float Time::FixedStep() { return gClock.fixedStep; }
void Time::SetFixedStep(float seconds) {
    SF_ASSERT(seconds > 0, "the physics step must be positive");
    gClock.fixedStep = seconds;
}
uint64_t Time::FrameCount() { return gClock.frame; }

void Time::Reset() { gClock = Clock{}; }

void Time::Advance(double realDelta) {
    gClock.frame += 1;
    gClock.unscaledDelta = static_cast<float>(realDelta);
    gClock.realSinceStart += realDelta;
    double scaled = realDelta * gClock.scale;
    gClock.delta = static_cast<float>(scaled);
    gClock.sinceStart += scaled;
}
