// Small builders for the scenes' UI layouts: a canvas at the portrait reference size and
// elements placed by rect under it.
#pragma once

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"

#include <string>

namespace ui_build {

inline SceneObject& MakeCanvas(Scene& scene, std::string name, int sortOrder = 0) {
    return scene.Spawn(std::move(name), [sortOrder](SceneObject& o) {
        o.AddComponent<Canvas>(CanvasDef{.sortOrder = sortOrder});
    });
}

// An element with its rect under `parent`; `extra` adds its graphics and controls, before the
// object's creation steps run.
inline SceneObject& Element(SceneObject& parent, std::string name, UIRectDef rect,
                            const Recipe& extra = {}) {
    return parent.GetScene().Spawn(
        std::move(name),
        [&](SceneObject& o) {
            o.AddComponent<UIRect>(rect);
            if (extra) extra(o);
        },
        &parent.GetTransform());
}

// A box of `size` reference units centred at `anchor` (fractions of the parent) plus `offset`.
constexpr UIRectDef At(Vec2 anchor, Vec2 size, Vec2 offset = {}, Vec2 pivot = {0.5f, 0.5f}) {
    return {.anchorMin = anchor,
            .anchorMax = anchor,
            .pivot = pivot,
            .anchoredPosition = offset,
            .sizeDelta = size};
}

} // namespace ui_build
