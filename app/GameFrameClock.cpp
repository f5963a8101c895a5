#include "app/GameFrameClock.h"

#include <algorithm>
#include <cmath>

GameFrameClock::GameFrameClock(double frameSeconds, int maxCatchUp)
    : _frameSeconds(frameSeconds), _maxCatchUp(std::max(1, maxCatchUp)) {}

double GameFrameClock::FramesSinceStart() const { return (_now - _start) / _frameSeconds; }

int GameFrameClock::Due(double now) {
    if (!_started) {
        _started = true;
        _start = now;
    }
    _now = std::max(now, _now);
    // Frame k (from 1) is due at start + (k - 1) frames; counted from the start each time, so
    // rounding never adds up to drift.
    const double due = std::floor(FramesSinceStart()) + 1 - static_cast<double>(_frames);
    if (due > _maxCatchUp) {
        // Too far behind: run a few frames and start counting again from just behind now.
        const double dropped = (due - _maxCatchUp) * _frameSeconds;
        _start += dropped;
        _dropped += dropped;
        return _maxCatchUp;
    }
    return due > 0 ? static_cast<int>(due) : 0;
}

float GameFrameClock::Blend() const {
    if (_frames == 0) return 1;
    const double t = FramesSinceStart() - static_cast<double>(_frames - 1);
    return static_cast<float>(std::clamp(t, 0.0, 1.0));
}
