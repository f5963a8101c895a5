// What overlays drawn over the canvas can paint (an ad on screen, a debug readout): filled
// rounded rectangles, named textures and text, in screen pixels (bottom-left origin, y up).
// The renderer calls each overlay once a frame, after the canvas.
#pragma once

#include "engine/ui/Text.h"
#include "engine/ui/UITypes.h"

#include <functional>
#include <string_view>

class OverlayPainter {
public:
    virtual ~OverlayPainter() = default;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    virtual void FillRect(Rect rect, UIColor color, float cornerRadius = 0) = 0;
    // A texture of the render assets; a missing one fills with the colour.
    virtual void DrawTexture(Rect rect, std::string_view texture, UIColor tint = {}) = 0;
    virtual void DrawText(std::string_view text, Rect rect, float pixels, UIColor color,
                          TextAlignment alignment = TextAlignment::MiddleCenter) = 0;
};

using Overlay = std::function<void(OverlayPainter&)>;
