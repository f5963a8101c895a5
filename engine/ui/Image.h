// A filled rectangle: a plain colour, or a named sprite tinted by the colour.
#pragma once

#include "engine/ui/Graphic.h"

#include <string>

struct ImageDef {
    UIColor color{};
    // Empty: a plain colour rect.
    std::string sprite{};
    bool raycastTarget = false;
};

class Image : public Graphic {
public:
    explicit Image(ImageDef def = {});

    const std::string& Sprite() const { return _sprite; }
    void SetSprite(std::string sprite);

private:
    std::string _sprite;
};
