// Inside the UI layer: the walk over the canvases' trees in draw order that the queries, the
// hit test and the draw list share, so all three agree on rects, opacity and order.
#pragma once

#include "engine/ui/UITypes.h"

#include <functional>

class Canvas;
class Scene;
class SceneObject;

namespace ui_tree {

// Maps an element's layout space to the screen: screen = origin + p * scale, per axis. Scales
// of the Transforms above compose here, each about its element's pivot.
struct Node {
    const SceneObject* object = nullptr;
    Rect layout{};    // in the parent's layout space, before scales
    Vec2 origin{};    //
    Vec2 scale{1, 1}; //
    float alpha = 1;  // product of the opacity groups so far
    float unitsToPixels = 1;

    Rect ScreenRect() const;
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
