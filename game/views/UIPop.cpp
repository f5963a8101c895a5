#include "game/views/UIPop.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace {
// How far past its size the element grows before settling (the "back" ease).
constexpr float OVERSHOOT = 1.70158f;
// The fade is done by this share of the pop.
constexpr float FADE_SHARE = 0.6f;
} // namespace

float UIPop::ScaleAt(float t, float from) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float u = t - 1;
    const float eased = 1 + (OVERSHOOT + 1) * u * u * u + OVERSHOOT * u * u;
    return from + (1 - from) * eased;
}

void UIPop::Play() {
    _time = 0;
    _playing = true;
    Apply();
}

void UIPop::Start() {
    if (_playOnStart) Play();
}

void UIPop::Update() {
    if (!_playing) return;
    _time += GetTime().UnscaledDeltaTime();
    if (_time >= _seconds) _playing = false;
    Apply();
}

void UIPop::Apply() {
    const float t = _playing && _seconds > 0 ? _time / _seconds : 1;
    const float s = ScaleAt(t, _fromScale);
    GetTransform().SetLocalScale({s, s, 1});
    if (_group) _group->SetAlpha(t / FADE_SHARE);
}
