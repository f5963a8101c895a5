// Where touches come from: the window's mouse or touch screen, a script, a bot. The input
// system polls its source once per frame, before the clocks advance.
#pragma once

#include "engine/input/Touch.h"

#include <cstdint>
#include <vector>

class TouchSource {
public:
    virtual ~TouchSource() = default;
    // Appends the touches of engine frame `frame` (the frame being started, first frame 1):
    // one entry per finger that is down or was lifted in this frame, in the order they went down.
    virtual void Poll(uint64_t frame, std::vector<Touch>& out) = 0;
};
