// A TrueType font through stb_truetype: its measures for the text layout and glyph atlases
// baked at whole pixel sizes, one atlas a size, so text is drawn texel for pixel and stays
// crisp at every window size. Atlases are CPU images; the UI renderer uploads them. An atlas
// is laid out whole when made, but each glyph is drawn into its place on first use: a label
// growing through sizes in flight costs the few glyphs it shows at each, not the whole set.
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

class GlyphAtlas {
public:
    int pixels = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> coverage; // one byte a texel, rows from the top

    // Printable ASCII and Latin-1; others stand in as '?'. A glyph not drawn yet is drawn into
    // `coverage` now, and `fresh` (when given) says so: its rectangle is new ink to upload.
    const BakedGlyph& Glyph(char32_t codepoint, bool* fresh = nullptr);

private:
    friend class Font;
    struct Place {
        uint16_t x = 0, y = 0, w = 0, h = 0;
        bool packed = false;
    };
    const void* _info = nullptr; // the font's stbtt_fontinfo
    std::vector<BakedGlyph> _glyphs;
    std::vector<Place> _places;
    std::vector<uint8_t> _drawn;
    int _missing = -1; // the slot of the font's missing-glyph box, shared by every missing one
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

    // The atlas for a whole pixel size, laid out on first use and kept until dropped.
    GlyphAtlas& Atlas(int pixels);
    void DropAtlas(int pixels) { _atlases.erase(pixels); }
    size_t AtlasCount() const { return _atlases.size(); }

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    // Packs the glyphs at `pixels` into a square atlas of `side` texels; false where they
    // do not all fit.
    bool Pack(int pixels, int side, std::vector<GlyphAtlas::Place>& places) const;
    // Code points outside the baked range draw as '?', so measures use it too.
    static char32_t Drawable(char32_t codepoint);

    std::unique_ptr<Impl> _impl;
    std::map<int, GlyphAtlas> _atlases;
};
