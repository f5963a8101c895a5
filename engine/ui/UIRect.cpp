/*
 * Computes an element's pixel rect by taking the anchor span from the parent, then adding the
 * offset and size scaled from reference units.
 */
#include "engine/ui/UIRect.h"

Rect UIRect::LayoutIn(const Rect& parent, float unitsToPixels) const {
    const UIRectDef& d = _def;
    float minX = parent.x + parent.width * d.anchorMin.x;
    float maxX = parent.x + parent.width * d.anchorMax.x;
    float minY = parent.y + parent.height * d.anchorMin.y;
    float maxY = parent.y + parent.height * d.anchorMax.y;
    // With anchors 0 to 1, a sizeDelta of -20 at 2 pixels per unit makes it 40 pixels narrower
    // than its parent.
    float width = (maxX - minX) + d.sizeDelta.x * unitsToPixels;
    float height = (maxY - minY) + d.sizeDelta.y * unitsToPixels;
    float pivotX = minX + (maxX - minX) * d.pivot.x + d.anchoredPosition.x * unitsToPixels;
    float pivotY = minY + (maxY - minY) * d.pivot.y + d.anchoredPosition.y * unitsToPixels;
    return {pivotX - width * d.pivot.x, pivotY - height * d.pivot.y, width, height};
}
