// One finger on the screen in one frame: its id, its phase and its position in screen pixels
// (bottom-left origin, y up; z is always 0).
#pragma once

#include "engine/core/Math.h"

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec3 position{};
    // Movement since the finger's previous frame; zero in the frame it began.
    Vec3 deltaPosition{};
};
