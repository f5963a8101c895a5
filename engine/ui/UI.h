// Queries over the current scene's UI trees: where an element is on the screen, whether it is
// visible, what a touch at a screen point lands on, and where to tap a control. Screen points
// are in pixels, bottom-left origin, y up, like touches.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UITypes.h"

#include <optional>

class Button;
class Canvas;
class Component;
class Scene;
class SceneObject;

namespace UI {

// The nearest canvas at or above the object; null when it is not on a canvas.
Canvas* CanvasOf(const SceneObject& object);
// The element's rect in screen pixels (the bounding box of a turned one); empty when it is
// not on a canvas.
std::optional<Rect> ScreenRect(const SceneObject& object);
// The product of the opacity groups from the object up to its canvas.
float EffectiveAlpha(const SceneObject& object);
// On a canvas, active in the hierarchy and not faded out (effective alpha above 0).
bool IsVisible(const SceneObject& object);

// The topmost visible element of `scene` at `point` that catches taps (a raycast-target graphic
// or a button), hit where it is drawn, scaled and turned; null when the point is over no such
// element.
SceneObject* HitTest(const Scene& scene, Vec2 point);
// The pointer-over-UI test the drag input asks.
bool IsPointerOverUI(const Scene& scene, Vec2 point);
// The button a press at `point` goes to: the nearest button at or above the topmost element
// hit, interactable or not; null when none.
Button* ButtonAt(const Scene& scene, Vec2 point);

// The on-screen centre of a control, for taps through the touch path (z is 0). The element
// must be on a canvas.
Vec3 TapPoint(const SceneObject& object);
Vec3 TapPoint(const Component& component);

} // namespace UI
