// Draws the canvas's draw list over the 3-D view: plain and sprite images with rounded corners,
// raw images through their texture rectangle, text from glyph atlases baked at the exact pixel
// size (each glyph drawn on its first use there), inline sprites, buttons with a raised, pressed
// and greyed look, items turned about their centres, and the overlays. Needs a current GL ES
// 3.0 context.
#pragma once

#include "engine/render/backend/OverlayPainter.h"

#include <memory>
#include <string>
#include <vector>

class Font;
class RenderAssets;
class UIRenderList;

class UIRenderer {
public:
    // The font is required; without one no text is drawn (and that is logged once).
    UIRenderer(std::unique_ptr<Font> font, const RenderAssets* assets);
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    void SetAssets(const RenderAssets* assets) { _assets = assets; }
    // One frame: the list, then the overlays on top, into a `width` x `height` framebuffer.
    void Draw(const UIRenderList& list, const std::vector<Overlay>& overlays, int width,
              int height);
    int DrawCalls() const;
    // Pixel sizes with a baked atlas now.
    size_t BakedSizes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    const RenderAssets* _assets;
};
