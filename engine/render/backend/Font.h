// A TrueType font through stb_truetype: its measures for the text layout and glyph atlases
// baked at whole pixel sizes, one atlas a size, so text is drawn texel for pixel and stays
// crisp at every window size. Atlases are CPU images; the UI renderer uploads them.
#pragma once

#include "engine/render/TextLayout.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct BakedGlyph {
    // Atlas texels, top-left origin.
    uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Offsets of the bitmap from the pen at the baseline, pixels, y down.
    float xoff = 0, yoff = 0, xoff2 = 0, yoff2 = 0;
    float advance = 0;
};

struct GlyphAtlas {
    int pixels = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> coverage; // one byte a texel, rows from the top
    // Printable ASCII and Latin-1, from FIRST_CODEPOINT on; U+FFFD's slot stands in for others.
    std::vector<BakedGlyph> glyphs;
    const BakedGlyph& Glyph(char32_t codepoint) const;
};

class Font : public GlyphMeasure {
public:
    static constexpr char32_t FIRST_CODEPOINT = 32;
    static constexpr char32_t LAST_CODEPOINT = 255;

    // Null with `error` set when the file cannot be read or is not a font.
    static std::unique_ptr<Font> Load(const std::string& path, std::string& error);
    ~Font() override;

    FontVerticalMetrics VerticalMetrics(float pixels) const override;
    float Advance(char32_t codepoint, float pixels) const override;
    float Kerning(char32_t left, char32_t right, float pixels) const override;

    // The atlas for a whole pixel size, baked on first use and kept until dropped.
    const GlyphAtlas& Atlas(int pixels);
    void DropAtlas(int pixels) { _atlases.erase(pixels); }
    size_t AtlasCount() const { return _atlases.size(); }

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    // The glyphs at `pixels` pack into a square atlas of `side` texels.
    bool Fits(int pixels, int side) const;
    // Code points outside the baked range draw as '?', so measures use it too.
    static char32_t Drawable(char32_t codepoint);

    std::unique_ptr<Impl> _impl;
    std::map<int, GlyphAtlas> _atlases;
};
