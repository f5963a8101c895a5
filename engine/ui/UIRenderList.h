// What the UI draws this frame, back to front: one item per visible graphic with its screen
// rect and turn, final colour (tints and opacity applied) and what to fill it with. The renderer
// only walks this list; nothing here touches a graphics API.
#pragma once

#include "engine/ui/Text.h"
#include "engine/ui/UITypes.h"

#include <string_view>
#include <vector>

class Graphic;
class Scene;

struct UIDrawItem {
    enum class Kind { Image, RawImage, Text };
    Kind kind = Kind::Image;
    const Graphic* graphic = nullptr; // the source, valid until the scene changes
    Rect rect{};                      // screen pixels, upright
    float rotation = 0;               // radians, counter-clockwise about the rect's centre
    UIColor color{};                  // graphic colour x button tint, alpha x group opacity
    // Image: the sprite, empty for a plain colour. RawImage: the texture. Views into the
    // graphic, valid until it changes: walk the list in the frame it was built.
    std::string_view image{};
    Rect uvRect{0, 0, 1, 1}; // RawImage only
    // Text only: the runs, the size in screen pixels and the alignment inside the rect.
    const std::vector<TextRun>* runs = nullptr;
    float fontSize = 0;
    TextAlignment alignment = TextAlignment::UpperLeft;
};

class UIRenderList {
public:
    // Rebuilds the list from the scene's canvases at the current screen size: canvases by sort
    // order, each tree depth first, later siblings on top. Invisible items are left out.
    void Build(const Scene& scene);
    const std::vector<UIDrawItem>& Items() const { return _items; }

private:
    std::vector<UIDrawItem> _items;
};
