// Real time turned into game frames for the window: one game frame is due for every 1/60 s of
// real time since the first drawing, however fast the display refreshes, and the time left over
// says how far a drawing falls between the last two game frames. After a stall only a few
// frames catch up and the rest of the stall is dropped, so a slow machine never spirals.
#pragma once

#include <cstdint>

class GameFrameClock {
public:
    explicit GameFrameClock(double frameSeconds = 1.0 / 60.0, int maxCatchUp = 4);

    // At a drawing at `now` (seconds on any clock that never goes back): the game frames due
    // now, at most maxCatchUp. The first call starts the clock with one frame due.
    int Due(double now);
    // After each game frame run.
    void FrameRan() { ++_frames; }
    // Where the drawing at the last Due falls: 0 at the frame before the last one run, up to 1
    // at the last one.
    float Blend() const;
    // Game frames run so far.
    uint64_t Frames() const { return _frames; }
    // Real time dropped by stalls, in seconds.
    double Dropped() const { return _dropped; }

private:
    double FramesSinceStart() const; // game frames' worth of real time at the last Due
    double _frameSeconds;
    int _maxCatchUp;
    bool _started = false;
    double _start = 0;
    double _now = 0;
    double _dropped = 0;
    uint64_t _frames = 0;
};
