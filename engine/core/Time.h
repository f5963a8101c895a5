// The clocks: real (unscaled) frame delta, scaled game delta, time since start in both, the
// global time scale and the fixed physics step. The engine advances them once per frame.
#pragma once

#include <cstdint>

class Time {
public:
    // Scaled game time: frame steps, gravity, waits.
    static float DeltaTime();
    static double SinceStart();
    // Real time, untouched by the time scale.
    static float UnscaledDeltaTime();
    static double RealSinceStart();

    static float TimeScale();
    // Negative scales are clamped to 0 (the game stops, nothing runs backwards).
    static void SetTimeScale(float scale);
    // Length of one physics step in scaled seconds.
    static float FixedStep();
    static void SetFixedStep(float seconds);

    // Frames started so far; the first frame is 1.
    static uint64_t FrameCount();

private:
    friend class Engine;
    static void Reset();
    static void Advance(double realDelta);
};
