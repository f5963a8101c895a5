// Where a label's characters go: alignment in the rect, wrapping at spaces, newlines, inline
// sprites and kerning, on a fixed-width stand-in font; then the real DejaVu font's atlases.
#include "engine/render/TextLayout.h"
#include "engine/render/backend/Font.h"

#include <gtest/gtest.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <fstream>
#include <iterator>
#include <set>
#include <tuple>

namespace {

// Every character half the size wide; ascent 0.8, descent 0.2 of the size; "AV" kerned by -3.
class FixedFont : public GlyphMeasure {
public:
    FontVerticalMetrics VerticalMetrics(float px) const override {
        return {0.8f * px, -0.2f * px, 0};
    }
    float Advance(char32_t, float px) const override { return px * 0.5f; }
    float Kerning(char32_t a, char32_t b, float) const override {
        return a == U'A' && b == U'V' ? -3.0f : 0.0f;
    }
};

TextLayoutResult Lay(std::string_view text, Rect rect,
                     TextAlignment alignment = TextAlignment::UpperLeft) {
    static FixedFont font;
    static std::vector<TextRun> runs; // the glyphs point into the runs
    runs = ParseTextRuns(text);
    return LayOutText(runs, 20, rect, alignment, font);
}

struct AlignCase {
    TextAlignment alignment;
    float x, baseline;
};

TEST(TextLayout, AlignsTheBlockInsideTheRect) {
    // "abcd" is 40 wide and one line (ascent 16 + descent 4) high, in a 200 x 100 rect at (100,
    // 200).
    const AlignCase cases[] = {
        {TextAlignment::UpperLeft, 100, 284},    {TextAlignment::UpperCenter, 180, 284},
        {TextAlignment::UpperRight, 260, 284},   {TextAlignment::MiddleLeft, 100, 244},
        {TextAlignment::MiddleCenter, 180, 244}, {TextAlignment::MiddleRight, 260, 244},
        {TextAlignment::LowerLeft, 100, 204},    {TextAlignment::LowerCenter, 180, 204},
        {TextAlignment::LowerRight, 260, 204},
    };
    for (const AlignCase& c : cases) {
        const TextLayoutResult r = Lay("abcd", {100, 200, 200, 100}, c.alignment);
        ASSERT_EQ(r.glyphs.size(), 4u);
        EXPECT_FLOAT_EQ(r.glyphs[0].x, c.x) << static_cast<int>(c.alignment);
        EXPECT_FLOAT_EQ(r.glyphs[0].baseline, c.baseline) << static_cast<int>(c.alignment);
        EXPECT_FLOAT_EQ(r.bounds.width, 40);
        EXPECT_FLOAT_EQ(r.bounds.height, 20);
    }
}

TEST(TextLayout, WrapsAtSpacesAndBreaksAtNewlines) {
    // Words of 30 with spaces of 10: two words fit in 75, the third goes down a line.
    TextLayoutResult r = Lay("aaa bbb ccc", {0, 0, 75, 100});
    EXPECT_EQ(r.lineCount, 2);
    ASSERT_EQ(r.glyphs.size(), 9u); // spaces are not drawn
    EXPECT_FLOAT_EQ(r.glyphs[3].x, 40);
    EXPECT_FLOAT_EQ(r.glyphs[6].x, 0);
    EXPECT_FLOAT_EQ(r.glyphs[6].baseline, r.glyphs[0].baseline - 20);

    // A word wider than the rect keeps one line of its own rather than leaving an empty one.
    r = Lay("abcdefghij x", {0, 0, 40, 100});
    EXPECT_EQ(r.lineCount, 2);
    EXPECT_FLOAT_EQ(r.glyphs.back().x, 0);

    r = Lay("ab\ncd", {0, 0, 500, 100}, TextAlignment::UpperCenter);
    EXPECT_EQ(r.lineCount, 2);
    EXPECT_FLOAT_EQ(r.glyphs[2].x, r.glyphs[0].x);
}

TEST(TextLayout, TrailingSpacesDoNotShiftRightAlignedText) {
    const TextLayoutResult r = Lay("ab   ", {0, 0, 100, 50}, TextAlignment::UpperRight);
    ASSERT_EQ(r.glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(r.glyphs[1].x + r.glyphs[1].advance, 100);
}

TEST(TextLayout, InlineSpritesTakeAnIconsWidthAndKerningApplies) {
    TextLayoutResult r = Lay("<sprite=\"coins\" index=0>12", {0, 0, 500, 50});
    ASSERT_EQ(r.glyphs.size(), 3u);
    EXPECT_EQ(r.glyphs[0].kind, LaidGlyph::Kind::Sprite);
    EXPECT_EQ(r.glyphs[0].run->sheet, "coins");
    EXPECT_FLOAT_EQ(r.glyphs[1].x, 20 * (SPRITE_SIZE + SPRITE_GAP));

    r = Lay("AVA", {0, 0, 500, 50});
    EXPECT_FLOAT_EQ(r.glyphs[1].x, 7);
    EXPECT_FLOAT_EQ(r.glyphs[2].x, 17);
}

TEST(TextLayout, Utf8DecodesAndReplacesMalformedBytes) {
    struct Case {
        std::string_view in;
        std::u32string out;
    };
    const Case cases[] = {
        {"a\xC3\xA9", U"a\u00e9"},
        {"\xE2\x82\xAC", U"\u20ac"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xC3", U"\ufffd"},                       // cut short
        {"\xC0\xAF", U"\ufffd\ufffd"},             // overlong '/'
        {"\xED\xA0\x80z", U"\ufffd\ufffd\ufffdz"}, // a surrogate
        {"\x80"
         "b",
         U"\ufffdb"}, // a stray continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.in), c.out) << c.in;
}

TEST(TextFont, BakesCrispAtlasesPerPixelSize) {
    std::string error;
    std::unique_ptr<Font> font =
        Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error);
    if (!font) GTEST_SKIP() << error;
    GlyphAtlas& small = font->Atlas(24);
    GlyphAtlas& large = font->Atlas(48);
    EXPECT_EQ(font->AtlasCount(), 2u);
    const BakedGlyph& a24 = small.Glyph(U'H');
    const BakedGlyph& a48 = large.Glyph(U'H');
    // Baked at the size, not scaled: twice the size is twice the bitmap.
    EXPECT_NEAR(static_cast<float>(a48.y1 - a48.y0), 2.0f * static_cast<float>(a24.y1 - a24.y0), 2);
    EXPECT_FLOAT_EQ(a48.advance, font->Advance(U'H', 48));
    // Every printable glyph but the space has ink in the atlas.
    for (char32_t c = U'!'; c <= U'~'; ++c) {
        const BakedGlyph& g = small.Glyph(c);
        EXPECT_GT(g.x1, g.x0) << static_cast<char>(c);
    }
    // Characters outside the baked range draw and measure as '?'.
    EXPECT_EQ(font->Advance(U'\u4e2d', 24), font->Advance(U'?', 24));
    font->DropAtlas(24);
    EXPECT_EQ(font->AtlasCount(), 1u);
}

// Glyphs drawn one by one as text first uses them, in any order, leave the same atlas as
// packing and drawing the whole set at once: text looks the same whichever glyph came first.
TEST(TextFont, GlyphsDrawnOnFirstUseMatchTheWholeSetDrawnAtOnce) {
    const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string error;
    std::unique_ptr<Font> font = Font::Load(path, error);
    if (!font) GTEST_SKIP() << error;
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), {}};
    const int count = static_cast<int>(Font::LAST_CODEPOINT - Font::FIRST_CODEPOINT + 1);
    for (int pixels : {9, 24, 57, 96}) {
        GlyphAtlas& atlas = font->Atlas(pixels);
        std::vector<unsigned char> whole(static_cast<size_t>(atlas.width) * atlas.height);
        std::vector<stbtt_packedchar> packed(static_cast<size_t>(count));
        stbtt_pack_context pc;
        ASSERT_TRUE(stbtt_PackBegin(&pc, whole.data(), atlas.width, atlas.height, 0, 1, nullptr));
        stbtt_PackSetOversampling(&pc, 1, 1);
        EXPECT_TRUE(stbtt_PackFontRange(&pc, data.data(), 0, static_cast<float>(pixels),
                                        static_cast<int>(Font::FIRST_CODEPOINT), count,
                                        packed.data()));
        stbtt_PackEnd(&pc);
        // Text first: a few glyphs, then the rest backwards; each is fresh once only.
        std::u32string order = U"0123 m!";
        for (char32_t c = Font::LAST_CODEPOINT; c >= Font::FIRST_CODEPOINT; --c) order += c;
        std::set<const BakedGlyph*> seen; // the code points the font lacks share one glyph
        for (char32_t c : order) {
            bool fresh = false;
            const BakedGlyph& g = atlas.Glyph(c, &fresh);
            // Fresh is new ink: once, and never for a glyph without any (the space).
            EXPECT_EQ(fresh, seen.insert(&g).second && g.x1 > g.x0 && g.y1 > g.y0)
                << pixels << " " << int(c);
        }
        EXPECT_TRUE(atlas.coverage == whole) << pixels;
        for (int i = 0; i < count; ++i) {
            const BakedGlyph& g = atlas.Glyph(Font::FIRST_CODEPOINT + static_cast<char32_t>(i));
            const stbtt_packedchar& p = packed[static_cast<size_t>(i)];
            EXPECT_EQ(std::make_tuple(g.x0, g.y0, g.x1, g.y1),
                      std::make_tuple(p.x0, p.y0, p.x1, p.y1))
                << pixels << " " << i;
            EXPECT_EQ(std::make_tuple(g.xoff, g.yoff, g.xoff2, g.yoff2, g.advance),
                      std::make_tuple(p.xoff, p.yoff, p.xoff2, p.yoff2, p.xadvance))
                << pixels << " " << i;
        }
    }
}

TEST(TextFont, AMissingOrBrokenFileIsAClearError) {
    std::string error;
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    error.clear();
    EXPECT_EQ(Font::Load("/etc/hostname", error), nullptr);
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos);
    error.clear();
    EXPECT_EQ(Font::Load("/dev/null", error), nullptr);
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos);
}

} // namespace
