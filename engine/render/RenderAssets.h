// The images the renderer draws from, made in code: textures by name (raw images and image
// sprites name them) and the inline sprites of text by sheet and index. An engine service, so
// the game registers its artwork without seeing the renderer; the renderer uploads an image
// again whenever it is replaced.
#pragma once

#include "engine/core/Engine.h"
#include "engine/render/Color.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// RGBA, 8 bits a channel, rows from the top.
struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Paints an image from a function of the pixel's centre in 0..1 (u right, v down), with 4 x 4
// samples a pixel so that edges come out smooth.
ImageData PaintImage(int width, int height,
                     const std::function<RenderColor(float u, float v)>& paint);

class RenderAssets : public EngineSystem {
public:
    // The engine's artwork registry, added on first use.
    static RenderAssets& Install(Engine& engine);
    // The running engine's registry; null when none was added.
    static RenderAssets* Current();

    // A name given again replaces the image. Empty images are refused with a warning.
    void SetTexture(std::string name, ImageData image);
    // `sheet` "" is the default sheet, the one `<sprite=N>` names.
    void SetSprite(std::string sheet, int index, ImageData image);
    const ImageData* Texture(std::string_view name) const;
    const ImageData* Sprite(std::string_view sheet, int index) const;

    // Moves on at every change, so the renderer re-uploads only then.
    uint64_t Version() const { return _version; }
    SystemSlot Slot() const override { return SystemSlot::RenderAssets; }

private:
    static std::string SpriteKey(std::string_view sheet, int index);
    bool Store(std::string key, ImageData image);

    std::map<std::string, ImageData, std::less<>> _images;
    uint64_t _version = 0;
};
