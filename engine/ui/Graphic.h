// The base of everything the UI draws: a colour and whether the element catches taps. Only
// controls a player can press and panels that cover the play field should catch taps, so it
// is off unless a graphic is made with it on (a button catches taps on its own).
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UITypes.h"

#include <cstdint>

class Graphic : public Component {
public:
    UIColor Color() const { return _color; }
    void SetColor(UIColor color);
    bool RaycastTarget() const { return _raycastTarget; }

    // Moves on whenever a drawn value really changes, so a renderer rebuilds cached geometry
    // (a label's glyphs) only then.
    uint32_t Version() const { return _version; }

protected:
    Graphic(UIColor color, bool raycastTarget) : _color(color), _raycastTarget(raycastTarget) {}
    void MarkChanged() { ++_version; }

private:
    UIColor _color;
    bool _raycastTarget;
    uint32_t _version = 0;
};
