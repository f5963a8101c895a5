// The text format of scripted touches, one event a line: `<frame> <down|move|up|cancel> <x> <y>
// [finger]`, the frame counted from the script's start, x and y in screen pixels, the finger id
// 0 unless given; or `<frame> <pause|resume>`, the app going to the background and coming back.
// `#` starts a comment; blank lines are allowed.
#pragma once

#include "engine/core/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TouchAction { Down, Move, Up, Cancel, Pause, Resume };

// Pause and Resume are the app's pause notices, not touches: they carry no position or finger.
constexpr bool IsPauseNotice(TouchAction action) {
    return action == TouchAction::Pause || action == TouchAction::Resume;
}

struct TouchEvent {
    uint64_t frame = 0;
    TouchAction action = TouchAction::Down;
    float x = 0;
    float y = 0;
    int fingerId = 0;
};

// The events, or the first bad line: the message is "line N: problem", as the command line
// reports it, and the code is N (from 1).
using TouchScriptResult = Result<std::vector<TouchEvent>>;

// Ten hours at 60 frames a second: a script frame beyond it is an error, not a wait for ever.
constexpr uint64_t TOUCH_SCRIPT_MAX_FRAME = 2'160'000;

struct TouchScriptLimits {
    // Positions must lie on a screen this large (pixels); zero skips the check.
    int screenWidth = 0;
    int screenHeight = 0;
    uint64_t maxFrame = TOUCH_SCRIPT_MAX_FRAME;
};

// Checks as well as parses: frames never go back and stay within `limits.maxFrame`, a finger goes
// down before it moves or lifts and lifts before it goes down again. The first bad line is the
// error; no events are returned then.
TouchScriptResult ParseTouchScript(std::string_view text, TouchScriptLimits limits = {});
