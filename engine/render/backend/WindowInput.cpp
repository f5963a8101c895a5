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

Vec3 WindowPointToScreen(float x, float y, PixelSize window, PixelSize drawable) {
    const float sx = window.width > 0 ? static_cast<float>(drawable.width) / window.width : 1;
    const float sy = window.height > 0 ? static_cast<float>(drawable.height) / window.height : 1;
    return {OnScreen(x * sx, drawable.width),
            OnScreen(static_cast<float>(drawable.height) - y * sy, drawable.height), 0};
}

Vec3 NormalisedToScreen(float x, float y, PixelSize drawable) {
    return {OnScreen(x * static_cast<float>(drawable.width), drawable.width),
            OnScreen((1 - y) * static_cast<float>(drawable.height), drawable.height), 0};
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
