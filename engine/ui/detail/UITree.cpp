#include "engine/ui/detail/UITree.h"

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIRect.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui_tree {

Rect Node::ScreenRect() const {
    float x0 = origin.x + layout.x * scale.x;
    float x1 = origin.x + layout.XMax() * scale.x;
    float y0 = origin.y + layout.y * scale.y;
    float y1 = origin.y + layout.YMax() * scale.y;
    // A mirrored (negative) scale flips the corners; the rect itself stays positive.
    return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

Canvas* RootCanvas(const SceneObject& object) {
    Canvas* root = nullptr;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        if (Canvas* c = t->GetObject().GetComponent<Canvas>()) root = c;
    return root;
}

namespace {
float GroupAlpha(const SceneObject& o) {
    const CanvasGroup* g = o.GetComponent<CanvasGroup>();
    return g ? g->Alpha() : 1.0f;
}
} // namespace

Node RootNode(const Canvas& canvas) {
    Node n;
    n.object = &canvas.GetObject();
    n.layout = canvas.ScreenRect();
    n.alpha = GroupAlpha(*n.object);
    n.unitsToPixels = canvas.ScaleFactor();
    return n;
}

Node ChildNode(const Node& parent, const SceneObject& child) {
    Node n;
    n.object = &child;
    n.unitsToPixels = parent.unitsToPixels;
    n.alpha = parent.alpha * GroupAlpha(child);
    Vec2 pivot{0.5f, 0.5f};
    if (const UIRect* r = child.GetComponent<UIRect>()) {
        n.layout = r->LayoutIn(parent.layout, parent.unitsToPixels);
        pivot = r->Pivot();
    } else {
        n.layout = parent.layout;
    }
    // The child's own scale about its pivot, then the parent's mapping on top.
    Vec3 s = child.GetTransform().LocalScale();
    Vec2 p{n.layout.x + n.layout.width * pivot.x, n.layout.y + n.layout.height * pivot.y};
    n.origin = {parent.origin.x + p.x * (1 - s.x) * parent.scale.x,
                parent.origin.y + p.y * (1 - s.y) * parent.scale.y};
    n.scale = {s.x * parent.scale.x, s.y * parent.scale.y};
    return n;
}

namespace {
void Visit(const Node& node, const std::function<void(const Node&)>& visit) {
    visit(node);
    for (const Transform* t : node.object->GetTransform().Children()) {
        const SceneObject& child = t->GetObject();
        if (!child.ActiveInHierarchy() || child.IsDestroyed()) continue;
        Node n = ChildNode(node, child);
        if (n.alpha <= 0) continue;
        Visit(n, visit);
    }
}
} // namespace

namespace {
struct CanvasList : SceneExtension {
    std::vector<Canvas*> canvases;
};

bool CreatedBefore(const Canvas* a, const Canvas* b) {
    return a->GetObject().Sequence() < b->GetObject().Sequence();
}
} // namespace

void AddCanvas(Canvas& canvas) {
    std::vector<Canvas*>& list = canvas.GetObject().GetScene().Extension<CanvasList>().canvases;
    if (std::find(list.begin(), list.end(), &canvas) != list.end()) return;
    // Upper bound: two canvases on one object keep the order they were added in.
    list.insert(std::upper_bound(list.begin(), list.end(), &canvas, CreatedBefore), &canvas);
}

void RemoveCanvas(Canvas& canvas) {
    std::erase(canvas.GetObject().GetScene().Extension<CanvasList>().canvases, &canvas);
}

void ForEachVisible(const Scene& scene, const std::function<void(const Node&)>& visit) {
    const CanvasList* list = scene.FindExtension<CanvasList>();
    if (!list) return;
    std::vector<const Canvas*> roots;
    for (const Canvas* c : list->canvases) {
        const SceneObject& o = c->GetObject();
        if (!o.ActiveInHierarchy() || o.IsDestroyed()) continue;
        // Only the first canvas of an object, and only one with no canvas above it.
        if (RootCanvas(o) == c) roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->SortOrder() < b->SortOrder();
    });
    for (const Canvas* c : roots) {
        Node root = RootNode(*c);
        if (root.alpha > 0) Visit(root, visit);
    }
}

} // namespace ui_tree
