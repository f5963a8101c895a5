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

namespace {
// One texel of padding around each glyph, as the packer lays them out.
constexpr int PADDING = 1;
} // namespace

const BakedGlyph& GlyphAtlas::Glyph(char32_t codepoint, bool* fresh) {
    if (fresh) *fresh = false;
    if (codepoint < Font::FIRST_CODEPOINT || codepoint > Font::LAST_CODEPOINT) codepoint = U'?';
    size_t slot = codepoint - Font::FIRST_CODEPOINT;
    const Place& place = _places[slot];
    // A missing glyph without a place of its own draws as the first missing one, which has.
    if (place.packed && place.w == 0 && place.h == 0 && _missing >= 0)
        slot = static_cast<size_t>(_missing);
    BakedGlyph& g = _glyphs[slot];
    if (_drawn[slot]) return g;
    _drawn[slot] = 1;
    const Place& p = _places[slot];
    if (!p.packed || p.w == 0 || p.h == 0) return g; // no room: nothing drawn, as before
    const auto* info = static_cast<const stbtt_fontinfo*>(_info);
    const int glyph = stbtt_FindGlyphIndex(info, static_cast<int>(codepoint));
    const float scale = stbtt_ScaleForPixelHeight(info, static_cast<float>(pixels));
    // Where the packer's own drawing would put it: inside the padding on the left and top.
    const int x = p.x + PADDING, y = p.y + PADDING, w = p.w - PADDING, h = p.h - PADDING;
    int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphHMetrics(info, glyph, &advance, &bearing);
    stbtt_GetGlyphBitmapBox(info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    stbtt_MakeGlyphBitmapSubpixel(info, coverage.data() + x + static_cast<size_t>(y) * width, w, h,
                                  width, scale, scale, 0, 0, glyph);
    g = BakedGlyph{.x0 = static_cast<uint16_t>(x),
                   .y0 = static_cast<uint16_t>(y),
                   .x1 = static_cast<uint16_t>(x + w),
                   .y1 = static_cast<uint16_t>(y + h),
                   .xoff = static_cast<float>(x0),
                   .yoff = static_cast<float>(y0),
                   .xoff2 = static_cast<float>(x0 + w),
                   .yoff2 = static_cast<float>(y0 + h),
                   .advance = scale * static_cast<float>(advance)};
    if (fresh) *fresh = w > 0 && h > 0;
    return g;
}

bool Font::Pack(int pixels, int side, std::vector<GlyphAtlas::Place>& places) const {
    const int count = static_cast<int>(LAST_CODEPOINT - FIRST_CODEPOINT + 1);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, nullptr, side, side, 0, PADDING, nullptr)) return false;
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
    places.assign(static_cast<size_t>(count), {});
    bool all = true;
    for (int i = 0; i < n; ++i) {
        const stbrp_rect& r = rects[static_cast<size_t>(i)];
        places[static_cast<size_t>(i)] = {static_cast<uint16_t>(r.x), static_cast<uint16_t>(r.y),
                                          static_cast<uint16_t>(r.w), static_cast<uint16_t>(r.h),
                                          r.was_packed != 0};
        all = all && r.was_packed;
    }
    return all;
}

GlyphAtlas& Font::Atlas(int pixels) {
    if (pixels < 1) pixels = 1;
    if (auto it = _atlases.find(pixels); it != _atlases.end()) return it->second;

    GlyphAtlas atlas;
    atlas.pixels = pixels;
    // The smallest square power of two the glyphs fit in, one texel of padding around each.
    int side = 128;
    while (!Pack(pixels, side, atlas._places) && side < 4096) side *= 2;
    atlas.width = atlas.height = side;
    atlas.coverage.assign(static_cast<size_t>(side) * side, 0);
    atlas._info = &_impl->info;
    atlas._glyphs.resize(atlas._places.size());
    atlas._drawn.assign(atlas._places.size(), 0);
    // The packer gives a box to the first code point the font lacks; the others share it.
    for (size_t i = 0; i < atlas._places.size(); ++i)
        if (stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(FIRST_CODEPOINT + i)) == 0) {
            atlas._missing = static_cast<int>(i);
            break;
        }
    return _atlases.emplace(pixels, std::move(atlas)).first->second;
}
