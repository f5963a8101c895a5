// Opacity over a UI subtree: every element below draws with the product of the alphas of the
// groups above it. A subtree at alpha 0 is invisible and catches no taps.
#pragma once

#include "engine/core/Component.h"

class CanvasGroup final : public Component {
public:
    explicit CanvasGroup(float alpha = 1) : _alpha(Clamp(alpha)) {}

    float Alpha() const { return _alpha; }
    // Clamped to 0..1, so fades may overshoot freely.
    void SetAlpha(float alpha) { _alpha = Clamp(alpha); }

private:
    // NaN reads as 0 rather than poisoning every alpha below.
    static float Clamp(float a) { return a > 1 ? 1 : (a > 0 ? a : 0); }
    float _alpha;
};
