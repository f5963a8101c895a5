// Inside the UI layer: the walk over the canvases' trees in draw order that the queries, the
// hit test and the draw list share, so all three agree on rects, opacity and order.
#pragma once

#include "engine/ui/UITypes.h"

#include <functional>

class Canvas;
class Scene;
class SceneObject;

namespace ui_tree {

// A 2-D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    float Determinant() const { return a * d - b * c; }
    bool AxisAligned() const { return b == 0 && c == 0; }
    // This map after `inner`.
    Affine2 operator*(const Affine2& inner) const;
};

// Maps an element's layout space to the screen. The scales and rotations of the Transforms
// above compose here, each about its element's pivot; a rotation shows as a flat element seen
// straight on (about z it turns in the screen's plane, about x or y it foreshortens).
struct Node {
    const SceneObject* object = nullptr;
    Rect layout{};      // in the parent's layout space, before scales and rotations
    Affine2 toScreen{}; // layout space to screen pixels
    float alpha = 1;    // product of the opacity groups so far
    float unitsToPixels = 1;

    // The screen's bounding box of the element as drawn.
    Rect ScreenRect() const;
    // Whether a screen point falls on the element as drawn (edges included); an element
    // squeezed flat covers nothing.
    bool Contains(Vec2 point) const;
    // The element as drawn: an upright rect of the drawn size centred where it shows, turned
    // by `rotation` radians counter-clockwise about its centre, and how much its height is
    // scaled (for text sizes). Exact for scales and rotations; a shear (a non-uniform scale
    // under a turned parent) is left out.
    struct Drawn {
        Rect rect{};
        float rotation = 0;
        float heightScale = 1;
    };
    Drawn Shape() const;
};

// The root canvas of a tree, the outermost one above `object`; null when none.
Canvas* RootCanvas(const SceneObject& object);
Node RootNode(const Canvas& canvas);
Node ChildNode(const Node& parent, const SceneObject& child);

// The scene's canvases, kept in their objects' creation order so that the walk below need not
// search the whole scene: a canvas joins when it wakes and leaves when it is destroyed.
void AddCanvas(Canvas& canvas);
void RemoveCanvas(Canvas& canvas);

// Visits the active, not faded-out elements of every active root canvas: canvases by sort
// order (then creation order), each tree depth first, parents before children, siblings in
// order. Faded-out or inactive subtrees are skipped whole.
void ForEachVisible(const Scene& scene, const std::function<void(const Node&)>& visit);

} // namespace ui_tree
