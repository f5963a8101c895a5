// Where a UI element sits inside its parent's rect: anchors (fractions of the parent rect),
// a pivot (fraction of its own rect), an offset of the pivot from the anchors and a size added
// to the anchors' span, all in reference units. An object under a canvas without one fills its
// parent. The object's Transform scale (x, y) and rotation scale and turn the element and its
// children about the pivot (a turn about z in the screen's plane; about x or y the element
// foreshortens, seen straight on); the Transform's position is not used on the UI.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UITypes.h"

struct UIRectDef {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // Stretched over the whole parent rect.
    static constexpr UIRectDef Fill() {
        return {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}};
    }
};

class UIRect final : public Component {
public:
    explicit UIRect(UIRectDef def = {}) : _def(def) {}

    const UIRectDef& Def() const { return _def; }
    Vec2 Pivot() const { return _def.pivot; }
    void Set(const UIRectDef& def) { _def = def; }

    // The element's rect inside a parent rect, before any scale, with `unitsToPixels` screen
    // pixels per reference unit.
    Rect LayoutIn(const Rect& parent, float unitsToPixels) const;

private:
    UIRectDef _def;
};
