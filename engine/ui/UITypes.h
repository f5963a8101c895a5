// The small value types of the UI layer: 2-D points, rectangles in screen pixels (bottom-left
// origin, y up, like touches) or texture coordinates, and colours.
#pragma once

struct Vec2 {
    float x = 0, y = 0;
    constexpr bool operator==(const Vec2&) const = default;
};

// x, y is the lower-left corner; width and height are never negative in a computed rect.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included, so a tap exactly on a border still counts.
    constexpr bool Contains(Vec2 p) const {
        return p.x >= x && p.x <= XMax() && p.y >= y && p.y <= YMax();
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct UIColor {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const UIColor&) const = default;
};

// Channel by channel: how a tint applies to a colour.
constexpr UIColor operator*(UIColor c, UIColor tint) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
}
