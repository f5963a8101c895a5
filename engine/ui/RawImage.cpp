/*
 * Holds a texture name and its UV rectangle; setting an equal value again returns early and leaves
 * the version alone.
 */
#include "engine/ui/RawImage.h"

#include <utility>

RawImage::RawImage(RawImageDef def)
    : Graphic(def.color, def.raycastTarget), _texture(std::move(def.texture)), _uvRect(def.uvRect) {
}

void RawImage::SetTexture(std::string texture) {
    if (texture == _texture) return;
    _texture = std::move(texture);
    MarkChanged();
}

void RawImage::SetUVRect(Rect uv) {
    if (uv == _uvRect) return;
    _uvRect = uv;
    MarkChanged();
}
