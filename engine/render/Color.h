// Colours of the 3-D look: linear 0..1 channels with alpha, and a helper for writing them as
// the 0xRRGGBB numbers art is usually picked in.
#pragma once

#include <cstdint>

struct RenderColor {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const RenderColor&) const = default;
};

constexpr RenderColor Rgb(uint32_t rgb, float alpha = 1) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
            alpha};
}

constexpr RenderColor Mix(RenderColor a, RenderColor b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
