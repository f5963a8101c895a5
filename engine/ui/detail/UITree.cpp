/*
 * Works out where each element under a canvas lands on the screen and visits the visible ones back
 * to front. A root node starts from its canvas, and each child node is derived from its parent's,
 * so nodes must be built from the top down. A node keeps its layout rect, computed before any
 * scale or turn, apart from the matrix that carries the accumulated scale and turn to the screen.
 * The canvases to walk come from a list kept with the scene, which AddCanvas and RemoveCanvas
 * maintain.
 */
#include "engine/ui/detail/UITree.h"

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIRect.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui_tree {

// The right operand acts first: the product maps a point through `in`, then through this matrix.
Affine2 Affine2::operator*(const Affine2& in) const {
    return {a * in.a + c * in.b, b * in.a + d * in.b,        a * in.c + c * in.d,
            b * in.c + d * in.d, a * in.tx + c * in.ty + tx, b * in.tx + d * in.ty + ty};
}

Rect Node::ScreenRect() const {
    const Affine2& m = toScreen;
    if (m.AxisAligned()) {
        float x0 = m.tx + layout.x * m.a;
        float x1 = m.tx + layout.XMax() * m.a;
        float y0 = m.ty + layout.y * m.d;
        float y1 = m.ty + layout.YMax() * m.d;
        // A mirrored (negative) scale flips the corners; the rect itself stays positive.
        return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
    }
    // The box around the four mapped corners. A 100 by 100 square turned 45 degrees gives one
    // about 141 wide, larger than what is drawn, which is why Contains does not use it for turned
    // elements.
    const Vec2 corners[] = {m.Apply({layout.x, layout.y}), m.Apply({layout.XMax(), layout.y}),
                            m.Apply({layout.XMax(), layout.YMax()}),
                            m.Apply({layout.x, layout.YMax()})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Node::Contains(Vec2 point) const {
    const Affine2& m = toScreen;
    if (m.AxisAligned()) return ScreenRect().Contains(point);
    const float det = m.Determinant();
    // Flattened to a line, the element has no inverse mapping, and the division below would blow
    // up.
    if (std::fabs(det) < 1e-12f) return false;
    const float px = point.x - m.tx, py = point.y - m.ty;
    // Takes the point back through the inverse matrix, so it can be compared with the unturned
    // layout rect.
    const Vec2 local{(m.d * px - m.c * py) / det, (m.a * py - m.b * px) / det};
    // A hair of slack, so a tap on a turned border counts as an upright one does.
    constexpr float EDGE = 1e-3f;
    return local.x >= layout.x - EDGE && local.x <= layout.XMax() + EDGE &&
           local.y >= layout.y - EDGE && local.y <= layout.YMax() + EDGE;
}

Node::Drawn Node::Shape() const {
    const Affine2& m = toScreen;
    const float sx = std::hypot(m.a, m.b);
    // A zero-length x axis has no angle and would be a divisor below, so it falls back to the
    // bounding box.
    if (m.AxisAligned() || sx <= 0) return {ScreenRect(), 0, std::fabs(m.d)};
    const float det = m.Determinant();
    float rotation = std::atan2(m.b, m.a);
    if (det < 0) {
        // Mirrored: flipped across x or across y and turned; the smaller turn keeps text
        // upright.
        const float other = std::atan2(-m.b, -m.a);
        // Mirrored across x and turned 10 degrees, the x axis points at -170 degrees; the opposite
        // direction gives the 10 that is used.
        if (std::fabs(other) < std::fabs(rotation)) rotation = other;
    }
    // The determinant is the area scale, so dividing by the width scale leaves the height scale: 6
    // / 2 = 3 for a 2 by 3 scale.
    const float sy = std::fabs(det) / sx;
    const Vec2 c = m.Apply(layout.Center());
    const float w = sx * layout.width, h = sy * layout.height;
    // Turned by no more than float noise (a rotation animated back to rest): drawn upright.
    if (std::fabs(rotation) < 1e-5f) rotation = 0;
    return {{c.x - w * 0.5f, c.y - h * 0.5f, w, h}, rotation, sy};
}

Canvas* RootCanvas(const SceneObject& object) {
    Canvas* root = nullptr;
    // The climb goes on past the first canvas found, so the outermost wins and a nested canvas
    // belongs to the tree above it.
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
        // Laid out in the parent's unscaled rect. The parent's scale arrives through toScreen
        // alone; using its screen rect here would apply it twice.
        n.layout = r->LayoutIn(parent.layout, parent.unitsToPixels);
        pivot = r->Pivot();
    } else {
        n.layout = parent.layout;
    }
    // The child's own scale and rotation about its pivot, then the parent's mapping on top.
    const Transform& t = child.GetTransform();
    const Vec3 s = t.LocalScale();
    Affine2 local{.a = s.x, .d = s.y};
    if (const Quat q = t.LocalRotation(); !(q == Quat::Identity())) {
        // Turns the scaled axes in 3-D and then drops z: a turn of 60 degrees about y halves the
        // width.
        const Vec3 ex = q * Vec3{s.x, 0, 0};
        const Vec3 ey = q * Vec3{0, s.y, 0};
        local = {.a = ex.x, .b = ex.y, .c = ey.x, .d = ey.y};
    }
    const Vec2 p{n.layout.x + n.layout.width * pivot.x, n.layout.y + n.layout.height * pivot.y};
    // Picks the translation that keeps the pivot in place. With the pivot at x 100 and a scale of
    // 2, tx is -100, so 100 stays at 100 and 110 moves to 120.
    local.tx = p.x - (local.a * p.x + local.c * p.y);
    local.ty = p.y - (local.b * p.x + local.d * p.y);
    n.toScreen = parent.toScreen * local;
    return n;
}

namespace {
// Parent before children and siblings in order, so later ones land on top. Skipping a child skips
// its whole subtree.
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
// The pointers are not owned: a canvas must leave through RemoveCanvas before it dies, or the next
// walk reads a dead object.
struct CanvasList : SceneExtension {
    std::vector<Canvas*> canvases;
};

bool CreatedBefore(const Canvas* a, const Canvas* b) {
    return a->GetObject().Sequence() < b->GetObject().Sequence();
}
} // namespace

// Keeps the list sorted by the objects' sequence, whatever order canvases are added in; the binary
// search relies on that. Adding a canvas twice changes nothing.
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
    // Stable, so canvases with equal sort orders stay in sequence order: orders 1, 0, 0 are
    // visited as second, third, first.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->SortOrder() < b->SortOrder();
    });
    for (const Canvas* c : roots) {
        Node root = RootNode(*c);
        if (root.alpha > 0) Visit(root, visit);
    }
}

} // namespace ui_tree
