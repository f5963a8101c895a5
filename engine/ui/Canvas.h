// The root of a UI tree: its elements are laid out on a portrait reference screen of
// 1080 x 1920 units, scaled to the real screen. Elements draw in hierarchy order, depth first,
// so children cover their parent and later siblings cover earlier ones. A canvas inside another
// is laid out as a plain element of the outer one.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UITypes.h"

struct CanvasDef {
    Vec2 referenceResolution{1080, 1920};
    // Which screen side the scale follows, blended on a log scale as mainstream engines do:
    // 0 follows the width, 1 the height, 0.5 the geometric mean of both ratios. On a screen of
    // the reference's aspect every value gives the same scale.
    float matchWidthOrHeight = 0.5f;
    // Canvases draw in rising order; equal orders in creation order.
    int sortOrder = 0;
    // Reference units along the bottom edge kept clear of the layout (where an ad banner
    // shows): the safe area is the screen above them.
    float bottomInset = 0;
};

class Canvas final : public Component {
public:
    explicit Canvas(CanvasDef def = {});

    // Sizes below one unit are raised to one.
    void SetReferenceResolution(Vec2 size);
    // Clamped to 0..1.
    void SetMatchWidthOrHeight(float match);
    int SortOrder() const { return _def.sortOrder; }

    // Screen pixels per reference unit on a screen of the given size (the current one by
    // default).
    float ScaleFactor() const;
    float ScaleFactorFor(int screenWidth, int screenHeight) const;
    // Negative insets are raised to 0.
    void SetBottomInset(float units);

    // The safe area, in pixels: the screen above the bottom inset (scaled like the layout, and
    // never more than half the screen), the rect the canvas's children are laid out in.
    Rect ScreenRect() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    CanvasDef _def;
};
