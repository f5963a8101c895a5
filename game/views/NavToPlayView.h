// The prompt that invites the player to drag: it fades in when a play is set up and fades out,
// then switches its object off, once the player starts dragging. The fade runs on game time.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/CanvasGroup.h"

class NavToPlayView : public Component {
public:
    // Set by the scene.
    float speed = 1; // opacity per second of game time; 1 fades fully in one second

    // Fades in from 0, activating the object; does nothing while already fading in or shown.
    void Show();
    // Fades out; the object switches off once transparent.
    void Hide();

    bool IsVisible() const { return _isVisible; }

protected:
    void Start() override;
    void Update() override;

private:
    bool _isVisible = false;
    Ref<CanvasGroup> _cg;
};
