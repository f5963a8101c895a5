// A UI element popping in: from a smaller size it grows a little past its own and settles,
// while its group fades in. Real time, so the slow motion after a throw does not slow it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/CanvasGroup.h"

class UIPop : public Component {
public:
    // Set by the scene.
    float _seconds = 0.3f;
    float _fromScale = 0.6f;
    Ref<CanvasGroup> _group; // faded in over the first part of the pop; none: no fade
    bool _playOnStart = false;

    // From the start: small and clear, then up to full size and opacity.
    void Play();
    bool Playing() const { return _playing; }
    // The scale at `t` (0 to 1) of the pop: `from` at 0, a little over 1 on the way, 1 at 1.
    static float ScaleAt(float t, float from);

protected:
    void Start() override;
    void Update() override;

private:
    void Apply();

    float _time = 0;
    bool _playing = false;
};
