/*
 * Flattens the visible canvas trees into draw items in two passes. The first copies the nodes and
 * collects the button tints; the second turns each node's graphics into items, in the order the
 * nodes were visited, which is the drawing order. An item refers to its graphic's data instead of
 * copying it.
 */
#include "engine/ui/UIRenderList.h"

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/detail/UITree.h"

#include <cmath>
#include <utility>

void UIRenderList::Build(const Scene& scene) {
    _items.clear();
    // Buttons tint their target graphic wherever it sits, so they are gathered before any
    // graphic is emitted.
    std::vector<ui_tree::Node> nodes;
    std::vector<std::pair<const Graphic*, UIColor>> tints;
    ui_tree::ForEachVisible(scene, [&](const ui_tree::Node& n) {
        // Copied, because the node passed in lives only as long as this call.
        nodes.push_back(n);
        if (const Button* b = n.object->GetComponent<Button>())
            if (const Graphic* g = b->TargetGraphic()) tints.emplace_back(g, b->Tint());
    });
    for (const ui_tree::Node& n : nodes) {
        const ui_tree::Node::Drawn shape = n.Shape();
        const Rect& rect = shape.rect;
        // An element scaled to nothing or turned edge-on has no area to fill.
        if (rect.width <= 0 || rect.height <= 0) continue;
        for (const auto& c : n.object->Components()) {
            const auto* g = dynamic_cast<const Graphic*>(c.get());
            if (!g || g->IsDestroyed()) continue;
            UIDrawItem item{
                .graphic = g, .rect = rect, .rotation = shape.rotation, .color = g->Color()};
            // A graphic that two buttons target takes both tints: 0.5 and 0.5 leave 0.25 of a
            // channel.
            for (const auto& [target, tint] : tints)
                if (target == g) item.color = item.color * tint;
            item.color.a *= n.alpha;
            // Tested after tint and opacity are in, so a graphic that either one fades out is
            // dropped too.
            if (item.color.a <= 0) continue;
            if (const auto* image = dynamic_cast<const Image*>(g)) {
                item.kind = UIDrawItem::Kind::Image;
                item.image = image->Sprite();
            } else if (const auto* raw = dynamic_cast<const RawImage*>(g)) {
                item.kind = UIDrawItem::Kind::RawImage;
                item.image = raw->Texture();
                item.uvRect = raw->UVRect();
            } else if (const auto* text = dynamic_cast<const Text*>(g)) {
                if (text->Runs().empty()) continue;
                item.kind = UIDrawItem::Kind::Text;
                item.runs = &text->Runs();
                // The rect already includes the element's scale, so the font must follow: size 20
                // at 2 pixels per unit and a height scale of 1.5 gives 60 pixels.
                item.fontSize =
                    static_cast<float>(text->FontSize()) * n.unitsToPixels * shape.heightScale;
                item.alignment = text->Alignment();
            } else {
                continue; // a graphic kind this list does not know how to draw
            }
            _items.push_back(std::move(item));
        }
    }
}
