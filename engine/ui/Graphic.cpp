/*
 * Changes a graphic's colour, moving its version on only when the value differs.
 */
#include "engine/ui/Graphic.h"

void Graphic::SetColor(UIColor color) {
    if (color == _color) return;
    _color = color;
    MarkChanged();
}
