// The play area of a landscape window: the frame is drawn into an offscreen target of the play
// area's size, pixel for pixel, then copied into the window's centre with the sides filled, so
// the portrait game is neither stretched nor blurred. Needs a current GL ES 3.0 context.
#pragma once

#include "engine/render/backend/WindowInput.h"
#include "engine/ui/UITypes.h"

class PlayAreaTarget {
public:
    PlayAreaTarget() = default;
    ~PlayAreaTarget();
    PlayAreaTarget(const PlayAreaTarget&) = delete;
    PlayAreaTarget& operator=(const PlayAreaTarget&) = delete;

    // Draws from here on go to a target of `width` x `height` (made or resized as needed).
    void Begin(int width, int height);
    // Back to the window: its `drawable` filled with `sides`, the target copied into `area`.
    void End(PixelSize drawable, PixelRect area, UIColor sides);

private:
    void Release();
    unsigned _framebuffer = 0, _color = 0, _depth = 0;
    int _width = 0, _height = 0;
};
