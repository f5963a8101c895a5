// A label on the canvas that stands over a point of the world: every frame it moves to where
// the main camera sees its target (plus an offset in world units), and with a world width set
// it scales with the distance, so that it reads as written on the object (the goal's banner).
// Without a live target, or with the target behind the camera, it hides. It lays itself out
// directly under the canvas; its object needs a UIRect and, to hide, a CanvasGroup.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <string>

class WorldLabel : public Component {
public:
    // Set by the scene.
    Ref<Canvas> _canvas;
    Ref<CanvasGroup> _group;
    Ref<Text> _text;
    float _worldWidth = 0; // world units the label's width spans; 0 keeps its own size
    float _minScale = 0.2f, _maxScale = 1.5f;

    // Stands over `target`'s position plus `offset`; the text shown is `text`.
    void Follow(SceneObject& target, Vec3 offset, std::string text);
    SceneObject* Target() const { return _target.Get(); }
    // In front of the camera this frame, and so drawn.
    bool Shown() const { return _shown; }

protected:
    void Update() override;

private:
    void Hide();

    Ref<SceneObject> _target;
    Vec3 _offset{};
    bool _shown = false;
};
