// An engine's clocks: real (unscaled) frame delta, scaled game delta, time since start in both,
// the time scale and the fixed physics step. The engine advances them once per frame.
#pragma once

#include <cstdint>

class Time {
public:
    // Scaled game time: frame steps, gravity, waits.
    float DeltaTime() const { return _delta; }
    double SinceStart() const { return _sinceStart; }
    // Real time, untouched by the time scale.
    float UnscaledDeltaTime() const { return _unscaledDelta; }
    double RealSinceStart() const { return _realSinceStart; }

    float TimeScale() const { return _scale; }
    // Negative scales are clamped to 0 (the game stops, nothing runs backwards).
    void SetTimeScale(float scale);
    // Length of one physics step in scaled seconds.
    float FixedStep() const { return _fixedStep; }
    void SetFixedStep(float seconds);

    // Frames started so far; the first frame is 1.
    uint64_t FrameCount() const { return _frame; }

private:
    friend class Engine;
    void Advance(double realDelta);

    float _delta = 0;
    float _unscaledDelta = 0;
    double _sinceStart = 0;
    double _realSinceStart = 0;
    float _scale = 1;
    float _fixedStep = 0.02f;
    uint64_t _frame = 0;
};
