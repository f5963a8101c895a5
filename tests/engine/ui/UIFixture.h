// A scene with one canvas and builders for elements under it; the screen size is put back
// after each test.
#pragma once

#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "tests/support/SceneTest.h"

class UIFixture : public SceneTest {
protected:
    ~UIFixture() override {
        engine.GetScreen().SetSize(Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT);
    }

    SceneObject& MakeCanvas(CanvasDef def = {}) {
        return Spawn("Canvas", [def](SceneObject& o) { o.AddComponent<Canvas>(def); });
    }
    // An element with a rect under `parent`; `extra` adds its graphics and controls.
    SceneObject& Element(const std::string& name, SceneObject& parent, UIRectDef rect,
                         const Recipe& extra = {}) {
        return Spawn(
            name,
            [&](SceneObject& o) {
                o.AddComponent<UIRect>(rect);
                if (extra) extra(o);
            },
            &parent.GetTransform());
    }
};

// A box of `w` x `h` reference units whose lower-left corner sits at (x, y) of the parent.
inline UIRectDef Box(float x, float y, float w, float h) {
    return {.anchorMin = {0, 0},
            .anchorMax = {0, 0},
            .pivot = {0, 0},
            .anchoredPosition = {x, y},
            .sizeDelta = {w, h}};
}
