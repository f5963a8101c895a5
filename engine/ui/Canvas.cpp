#include "engine/ui/Canvas.h"

#include "engine/core/Screen.h"
#include "engine/ui/detail/UITree.h"

#include <algorithm>
#include <cmath>

Canvas::Canvas(CanvasDef def) : _def(def) {
    SetReferenceResolution(def.referenceResolution);
    SetMatchWidthOrHeight(def.matchWidthOrHeight);
    SetBottomInset(def.bottomInset);
}

// The UI walk reads the scene's list of canvases rather than searching every object.
void Canvas::Awake() { ui_tree::AddCanvas(*this); }
void Canvas::OnDestroy() { ui_tree::RemoveCanvas(*this); }

void Canvas::SetReferenceResolution(Vec2 size) {
    _def.referenceResolution = {std::max(size.x, 1.0f), std::max(size.y, 1.0f)};
}

void Canvas::SetMatchWidthOrHeight(float match) {
    _def.matchWidthOrHeight = match > 1 ? 1 : (match > 0 ? match : 0);
}

float Canvas::ScaleFactor() const {
    return ScaleFactorFor(GetScreen().Width(), GetScreen().Height());
}

float Canvas::ScaleFactorFor(int screenWidth, int screenHeight) const {
    // Blending the logs keeps the result symmetric: a screen twice as wide and half as tall as
    // the reference gives 1 at 0.5, where a linear blend would give 1.25.
    float byWidth =
        std::log2(static_cast<float>(std::max(screenWidth, 1)) / _def.referenceResolution.x);
    float byHeight =
        std::log2(static_cast<float>(std::max(screenHeight, 1)) / _def.referenceResolution.y);
    float match = _def.matchWidthOrHeight;
    return std::exp2(byWidth + (byHeight - byWidth) * match);
}

void Canvas::SetBottomInset(float units) { _def.bottomInset = std::max(units, 0.0f); }

Rect Canvas::ScreenRect() const {
    const float w = static_cast<float>(GetScreen().Width());
    const float h = static_cast<float>(GetScreen().Height());
    const float inset = std::min(_def.bottomInset * ScaleFactor(), h * 0.5f);
    return {0, inset, w, h - inset};
}
