// Writes the touches that reach the game as a touch script (the TouchScript format, one event a
// line), frame-stamped from a chosen frame on, so that a later run given the file as its script
// gets the very same touches in the very same frames. Polled right after the input system.
#pragma once

#include "engine/core/Engine.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class TouchRecorder : public EngineSystem {
public:
    // `out` is not owned and outlives the recorder; `header` lines go first, as comments.
    TouchRecorder(std::ostream& out, const std::vector<std::string>& header);

    // From engine frame `frame` on (the frame being started counts from 1) touches are
    // written, that frame as script frame 0. A finger already down then is left out until it
    // lifts: its press was never part of the recording.
    void StartAt(uint64_t frame);
    bool Started() const { return _start.has_value(); }
    // False once a write has failed (the disk full, say).
    bool Ok() const { return static_cast<bool>(*_out); }

    void PollInput() override;
    SystemSlot Slot() const override { return SystemSlot::TouchRecorder; }

private:
    std::ostream* _out;
    std::optional<uint64_t> _start;
    std::vector<int> _down;    // fingers whose press is in the recording
    std::vector<int> _skipped; // fingers down before the start, until they lift
    int _screenWidth = 0, _screenHeight = 0;
};
