// Any text as a touch script: the parser never crashes, and what it returns keeps its promises
// (frames in order and in bounds, fingers paired, errors on one short line).
#include "engine/input/TouchScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    TouchScriptResult result = ParseTouchScript(text, {.screenWidth = 540, .screenHeight = 960});
    if (!result.IsValid()) {
        const std::string line = result.ErrorMessage();
        if (line.find('\n') != std::string::npos || line.size() > 300) std::abort();
        if (line.rfind("line " + std::to_string(result.GetError().code) + ": ", 0) != 0)
            std::abort();
        return 0;
    }
    uint64_t last = 0;
    std::map<int, bool> down;
    for (const TouchEvent& e : *result) {
        if (e.frame < last || e.frame > TOUCH_SCRIPT_MAX_FRAME) std::abort();
        last = e.frame;
        if (IsPauseNotice(e.action)) continue; // no position, no finger
        if (e.x < 0 || e.y < 0 || e.x >= 540 || e.y >= 960) std::abort();
        bool& isDown = down[e.fingerId];
        if ((e.action == TouchAction::Down) == isDown) std::abort();
        if (e.action != TouchAction::Move) isDown = e.action == TouchAction::Down;
    }
    return 0;
}
