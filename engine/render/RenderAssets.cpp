/*
 * Paints images from colour functions and keeps finished ones in a single map, where a key prefix
 * separates textures from sprites. Both setters go through one check of size and byte count, and
 * an image that passes replaces its namesake and raises the version. Lookups build the same key
 * and return null when nothing is stored under it.
 */
#include "engine/render/RenderAssets.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"

#include <algorithm>

ImageData PaintImage(int width, int height,
                     const std::function<RenderColor(float u, float v)>& paint) {
    constexpr int SAMPLES = 4;
    // A negative size counts as zero, which gives an image without pixels; Store would refuse it.
    ImageData image{.width = std::max(width, 0), .height = std::max(height, 0)};
    image.rgba.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Averaged with premultiplied alpha, so transparent samples add no colour.
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < SAMPLES; ++sy)
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    // Samples sit in the middle of a 4 x 4 grid inside the pixel: in an image one
                    // pixel wide, u takes 0.125, 0.375, 0.625 and 0.875.
                    const float u = (static_cast<float>(x) + (sx + 0.5f) / SAMPLES) /
                                    static_cast<float>(image.width);
                    const float v = (static_cast<float>(y) + (sy + 0.5f) / SAMPLES) /
                                    static_cast<float>(image.height);
                    const RenderColor c = paint(u, v);
                    const float ca = Clamp01(c.a);
                    r += Clamp01(c.r) * ca;
                    g += Clamp01(c.g) * ca;
                    b += Clamp01(c.b) * ca;
                    a += ca;
                }
            uint8_t* px = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            const float n = SAMPLES * SAMPLES;
            auto byte = [](float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
            // Dividing by the summed alpha undoes the premultiplying; a fully transparent pixel
            // has no sum to divide by and becomes black. With 8 of 16 samples opaque red and the
            // rest clear, red is 8 / 8, stored as 255, and alpha 8 / 16, stored as 128.
            px[0] = byte(a > 0 ? r / a : 0);
            px[1] = byte(a > 0 ? g / a : 0);
            px[2] = byte(a > 0 ? b / a : 0);
            px[3] = byte(a / n);
        }
    }
    return image;
}

RenderAssets& RenderAssets::Install(Engine& engine) {
    if (auto* existing = engine.GetSystem<RenderAssets>()) return *existing;
    return engine.AddSystem<RenderAssets>();
}

RenderAssets* RenderAssets::Find(const Engine& engine) { return engine.GetSystem<RenderAssets>(); }

std::string RenderAssets::SpriteKey(std::string_view sheet, int index) {
    return "sprite:" + std::string(sheet) + "#" + std::to_string(index);
}

bool RenderAssets::Store(std::string key, ImageData image) {
    // The sides are clamped before multiplying, as a negative one would turn into a huge unsigned
    // size.
    const size_t expected =
        static_cast<size_t>(std::max(image.width, 0)) * std::max(image.height, 0) * 4;
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != expected) {
        Log::Warning("render: image \"" + key + "\" is empty or the wrong size; not stored");
        return false;
    }
    _images.insert_or_assign(std::move(key), std::move(image));
    // Raised only after a successful store, so a refused image causes no new upload.
    ++_version;
    return true;
}

void RenderAssets::SetTexture(std::string name, ImageData image) {
    (void)Store("texture:" + name, std::move(image));
}

void RenderAssets::SetSprite(std::string sheet, int index, ImageData image) {
    (void)Store(SpriteKey(sheet, index), std::move(image));
}

const ImageData* RenderAssets::Texture(std::string_view name) const {
    // The pointer returned leads into the map: replacing this image changes what it shows, while
    // adding others leaves it valid.
    auto it = _images.find("texture:" + std::string(name));
    return it == _images.end() ? nullptr : &it->second;
}

const ImageData* RenderAssets::Sprite(std::string_view sheet, int index) const {
    auto it = _images.find(SpriteKey(sheet, index));
    return it == _images.end() ? nullptr : &it->second;
}
