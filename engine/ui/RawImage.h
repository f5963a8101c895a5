// A named texture drawn through a texture-coordinate rectangle (x, y, width, height in UV
// units): moving x scrolls the texture, a narrower width shows less of it. Coordinates outside
// 0..1 repeat the texture.
#pragma once

#include "engine/ui/Graphic.h"

#include <string>

struct RawImageDef {
    std::string texture{};
    Rect uvRect{0, 0, 1, 1};
    UIColor color{};
    bool raycastTarget = false;
};

class RawImage : public Graphic {
public:
    explicit RawImage(RawImageDef def = {});

    const std::string& Texture() const { return _texture; }
    void SetTexture(std::string texture);
    Rect UVRect() const { return _uvRect; }
    // Taken as given: a negative width mirrors the texture.
    void SetUVRect(Rect uv);

private:
    std::string _texture;
    Rect _uvRect;
};
