/*
 * Answers questions about one element by rebuilding its chain of nodes from the root canvas down,
 * and questions about a screen point by walking the visible trees. Rect and alpha come from the
 * last node of the chain, since a node already carries what its ancestors contribute. The pointer
 * and button queries both rest on the hit test, so they agree on what is on top. Nothing is cached
 * here: each call works through the hierarchy again.
 */
#include "engine/ui/UI.h"

#include "engine/core/Assert.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/detail/UITree.h"

#include <vector>

namespace UI {

namespace {
// The chain of nodes from the root canvas down to `object`; empty when not on a canvas.
std::vector<ui_tree::Node> Chain(const SceneObject& object) {
    Canvas* root = ui_tree::RootCanvas(object);
    if (!root) return {};
    std::vector<const SceneObject*> path;
    // The climb stops at the root canvas, because transforms above it play no part in the layout.
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        path.push_back(&t->GetObject());
        if (&t->GetObject() == &root->GetObject()) break;
    }
    std::vector<ui_tree::Node> nodes;
    nodes.reserve(path.size());
    nodes.push_back(ui_tree::RootNode(*root));
    // The path runs leaf to root, so it is read backwards; the first entry is the canvas object,
    // whose node is already in place.
    for (auto it = path.rbegin() + 1; it != path.rend(); ++it)
        nodes.push_back(ui_tree::ChildNode(nodes.back(), **it));
    return nodes;
}

bool CatchesTaps(const SceneObject& o) {
    if (o.GetComponent<Button>()) return true;
    for (const auto& c : o.Components())
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && !g->IsDestroyed())
            if (g->RaycastTarget()) return true;
    return false;
}
} // namespace

Canvas* CanvasOf(const SceneObject& object) { return ui_tree::RootCanvas(object); }

std::optional<Rect> ScreenRect(const SceneObject& object) {
    auto nodes = Chain(object);
    if (nodes.empty()) return std::nullopt;
    return nodes.back().ScreenRect();
}

float EffectiveAlpha(const SceneObject& object) {
    auto nodes = Chain(object);
    // An object off every canvas gives 0, which is how IsVisible rejects it without a canvas check
    // of its own.
    return nodes.empty() ? 0.0f : nodes.back().alpha;
}

bool IsVisible(const SceneObject& object) {
    if (!object.ActiveInHierarchy() || object.IsDestroyed()) return false;
    return EffectiveAlpha(object) > 0;
}

SceneObject* HitTest(const Scene& scene, Vec2 point) {
    const SceneObject* top = nullptr;
    // The point test first: it is a few multiplies, where telling what catches taps looks
    // through the element's components.
    ui_tree::ForEachVisible(scene, [&](const ui_tree::Node& n) {
        // Nodes arrive back to front, so a later match overwrites an earlier one and the last is
        // topmost.
        if (n.Contains(point) && CatchesTaps(*n.object)) top = n.object;
    });
    return const_cast<SceneObject*>(top);
}

bool IsPointerOverUI(const Scene& scene, Vec2 point) { return HitTest(scene, point) != nullptr; }

Button* ButtonAt(const Scene& scene, Vec2 point) {
    SceneObject* hit = HitTest(scene, point);
    // A hit on a button's label climbs to that button. A tap-catching graphic with no button above
    // it gives null, so it blocks a button drawn behind it.
    return hit ? hit->GetComponentInParent<Button>() : nullptr;
}

Vec3 TapPoint(const SceneObject& object) {
    std::optional<Rect> rect = ScreenRect(object);
    SF_ASSERT(rect.has_value(), "a tap point needs an element on a canvas");
    if (!rect) return {};
    Vec2 c = rect->Center();
    return {c.x, c.y, 0};
}

Vec3 TapPoint(const Component& component) { return TapPoint(component.GetObject()); }

} // namespace UI
