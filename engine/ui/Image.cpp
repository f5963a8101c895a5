/*
 * Holds an image's sprite name, marking the graphic changed only when the name differs.
 */
#include "engine/ui/Image.h"

#include <utility>

Image::Image(ImageDef def)
    : Graphic(def.color, def.raycastTarget), _sprite(std::move(def.sprite)) {}

void Image::SetSprite(std::string sprite) {
    if (sprite == _sprite) return;
    _sprite = std::move(sprite);
    MarkChanged();
}
