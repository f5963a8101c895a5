#include "engine/render/backend/WindowInput.h"

#include <algorithm>
#include <cmath>

namespace {
// Onto the screen, [0, size) on each axis: a mouse dragged off the window, or a finger at its
// very edge, stays at the edge as a finger on a phone's screen does.
float OnScreen(float v, int size) {
    const float last = std::nextafter(static_cast<float>(std::max(size, 1)), 0.0f);
    return std::clamp(v, 0.0f, last);
}
} // namespace

PixelRect PlayArea(PixelSize drawable) {
    const int64_t w = std::max(drawable.width, 0), h = std::max(drawable.height, 0);
    if (w * PLAY_ASPECT_HEIGHT <= h * PLAY_ASPECT_WIDTH)
        return {0, 0, static_cast<int>(w), static_cast<int>(h)};
    // Rounded to the nearest pixel, and at least one, so a short wide window still plays.
    const int width = std::max<int>(
        1, static_cast<int>((h * PLAY_ASPECT_WIDTH + PLAY_ASPECT_HEIGHT / 2) / PLAY_ASPECT_HEIGHT));
    return {static_cast<int>((w - width) / 2), 0, width, static_cast<int>(h)};
}

// From drawable pixels (top-left origin, y down) to the play area's pixels (y up).
static Vec3 DrawableToScreen(float x, float yDown, PixelSize drawable) {
    const PixelRect area = PlayArea(drawable);
    return {OnScreen(x - static_cast<float>(area.x), area.width),
            OnScreen(static_cast<float>(drawable.height) - yDown - static_cast<float>(area.y),
                     area.height),
            0};
}

Vec3 WindowPointToScreen(float x, float y, PixelSize window, PixelSize drawable) {
    const float sx = window.width > 0 ? static_cast<float>(drawable.width) / window.width : 1;
    const float sy = window.height > 0 ? static_cast<float>(drawable.height) / window.height : 1;
    return DrawableToScreen(x * sx, y * sy, drawable);
}

Vec3 NormalisedToScreen(float x, float y, PixelSize drawable) {
    return DrawableToScreen(x * static_cast<float>(drawable.width),
                            y * static_cast<float>(drawable.height), drawable);
}

int FingerIds::Press(int64_t deviceFinger) {
    if (int id = Find(deviceFinger); id >= 0) return id;
    int id = MOUSE + 1;
    while (std::any_of(_down.begin(), _down.end(), [&](const Entry& e) { return e.id == id; }))
        ++id;
    _down.push_back({deviceFinger, id});
    return id;
}

int FingerIds::Find(int64_t deviceFinger) const {
    for (const Entry& e : _down)
        if (e.device == deviceFinger) return e.id;
    return -1;
}

int FingerIds::Lift(int64_t deviceFinger) {
    for (auto it = _down.begin(); it != _down.end(); ++it)
        if (it->device == deviceFinger) {
            int id = it->id;
            _down.erase(it);
            return id;
        }
    return -1;
}
