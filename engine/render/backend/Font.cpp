#include "engine/render/backend/Font.h"

// The packer libstb was built with, so its rectangles are the ones the font packing fills.
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <fstream>

struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

Font::Font(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
    auto impl = std::make_unique<Impl>();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot read the font " + path;
        return nullptr;
    }
    // Read whole in one go: byte by byte, a font of some hundred kilobytes costs the start-up
    // milliseconds.
    const std::streamoff size = in.tellg();
    in.seekg(0);
    impl->data.resize(size > 0 ? static_cast<size_t>(size) : 0);
    if (size < 0 || !in.read(reinterpret_cast<char*>(impl->data.data()), size)) {
        error = "cannot read the font " + path;
        return nullptr;
    }
    // An empty file has no header to look at.
    const int offset = impl->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
        error = path + " is not a TrueType font";
        return nullptr;
    }
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

char32_t Font::Drawable(char32_t codepoint) {
    return codepoint >= FIRST_CODEPOINT && codepoint <= LAST_CODEPOINT && codepoint != 127
               ? codepoint
               : U'?';
}

FontVerticalMetrics Font::VerticalMetrics(float pixels) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&_impl->info, &ascent, &descent, &gap);
    const float s = stbtt_ScaleForPixelHeight(&_impl->info, pixels);
    return {static_cast<float>(ascent) * s, static_cast<float>(descent) * s,
            static_cast<float>(gap) * s};
}

float Font::Advance(char32_t codepoint, float pixels) const {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&_impl->info, static_cast<int>(Drawable(codepoint)), &advance,
                               &bearing);
    return static_cast<float>(advance) * stbtt_ScaleForPixelHeight(&_impl->info, pixels);
}

float Font::Kerning(char32_t left, char32_t right, float pixels) const {
    const int k = stbtt_GetCodepointKernAdvance(&_impl->info, static_cast<int>(Drawable(left)),
                                                static_cast<int>(Drawable(right)));
    return static_cast<float>(k) * stbtt_ScaleForPixelHeight(&_impl->info, pixels);
}

const BakedGlyph& GlyphAtlas::Glyph(char32_t codepoint) const {
    if (codepoint < Font::FIRST_CODEPOINT || codepoint > Font::LAST_CODEPOINT) codepoint = U'?';
    return glyphs[codepoint - Font::FIRST_CODEPOINT];
}

bool Font::Fits(int pixels, int side) const {
    const int count = static_cast<int>(LAST_CODEPOINT - FIRST_CODEPOINT + 1);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, nullptr, side, side, 0, 1, nullptr)) return false;
    stbtt_PackSetOversampling(&pc, 1, 1);
    std::vector<stbtt_packedchar> packed(static_cast<size_t>(count));
    stbtt_pack_range range{};
    range.font_size = static_cast<float>(pixels);
    range.first_unicode_codepoint_in_range = static_cast<int>(FIRST_CODEPOINT);
    range.num_chars = count;
    range.chardata_for_range = packed.data();
    std::vector<stbrp_rect> rects(static_cast<size_t>(count));
    const int n = stbtt_PackFontRangesGatherRects(&pc, &_impl->info, &range, 1, rects.data());
    stbtt_PackFontRangesPackRects(&pc, rects.data(), n);
    stbtt_PackEnd(&pc);
    for (int i = 0; i < n; ++i)
        if (!rects[static_cast<size_t>(i)].was_packed) return false;
    return true;
}

const GlyphAtlas& Font::Atlas(int pixels) {
    if (pixels < 1) pixels = 1;
    if (auto it = _atlases.find(pixels); it != _atlases.end()) return it->second;

    GlyphAtlas atlas{.pixels = pixels};
    const int count = static_cast<int>(LAST_CODEPOINT - FIRST_CODEPOINT + 1);
    std::vector<stbtt_packedchar> packed(static_cast<size_t>(count));
    // The smallest square power of two the glyphs fit in, one texel of padding around each.
    // Sides are tried by packing the glyphs' boxes alone; only the one they fit in is drawn.
    int side = 128;
    while (side < 4096 && !Fits(pixels, side)) side *= 2;
    atlas.width = atlas.height = side;
    atlas.coverage.assign(static_cast<size_t>(side) * side, 0);
    stbtt_pack_context pc;
    if (stbtt_PackBegin(&pc, atlas.coverage.data(), side, side, 0, 1, nullptr)) {
        stbtt_PackSetOversampling(&pc, 1, 1);
        (void)stbtt_PackFontRange(&pc, _impl->data.data(), 0, static_cast<float>(pixels),
                                  static_cast<int>(FIRST_CODEPOINT), count, packed.data());
        stbtt_PackEnd(&pc);
    }
    atlas.glyphs.reserve(packed.size());
    for (const stbtt_packedchar& p : packed)
        atlas.glyphs.push_back(BakedGlyph{.x0 = p.x0,
                                          .y0 = p.y0,
                                          .x1 = p.x1,
                                          .y1 = p.y1,
                                          .xoff = p.xoff,
                                          .yoff = p.yoff,
                                          .xoff2 = p.xoff2,
                                          .yoff2 = p.yoff2,
                                          .advance = p.xadvance});
    return _atlases.emplace(pixels, std::move(atlas)).first->second;
}
