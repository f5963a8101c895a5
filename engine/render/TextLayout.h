// Where the characters and inline sprites of a label go: lines broken at explicit newlines and
// wrapped at spaces to the label's width, each line placed by the alignment, baselines on whole
// pixels so baked glyphs stay crisp. Measures come from a font through a small interface, so the
// layout needs no graphics context.
#pragma once

#include "engine/ui/Text.h"
#include "engine/ui/UITypes.h"

#include <string>
#include <string_view>
#include <vector>

struct FontVerticalMetrics {
    float ascent = 0;  // above the baseline, pixels
    float descent = 0; // below it, negative
    float lineGap = 0;
    float LineHeight() const { return ascent - descent + lineGap; }
};

// A font's measures at a pixel size.
class GlyphMeasure {
public:
    virtual ~GlyphMeasure() = default;
    virtual FontVerticalMetrics VerticalMetrics(float pixels) const = 0;
    virtual float Advance(char32_t codepoint, float pixels) const = 0;
    virtual float Kerning(char32_t left, char32_t right, float pixels) const = 0;
};

struct LaidGlyph {
    enum class Kind { Glyph, Sprite };
    Kind kind = Kind::Glyph;
    char32_t codepoint = 0;       // Glyph
    const TextRun* run = nullptr; // Sprite: its sheet and index
    float x = 0;                  // pen position, screen pixels
    float baseline = 0;           // screen pixels, y up
    float advance = 0;
};

struct TextLayoutResult {
    std::vector<LaidGlyph> glyphs; // spaces are left out
    int lineCount = 0;
    Rect bounds{}; // the lines' advance boxes, ascent to descent
};

// An inline sprite is a square this many times the font size, sitting a little below the
// baseline like a capital with a descender.
inline constexpr float SPRITE_SIZE = 0.95f;
inline constexpr float SPRITE_DROP = 0.12f;
inline constexpr float SPRITE_GAP = 0.08f; // after the sprite, times the font size

TextLayoutResult LayOutText(const std::vector<TextRun>& runs, float pixels, Rect rect,
                            TextAlignment alignment, const GlyphMeasure& font);

// UTF-8 to code points; a malformed sequence becomes U+FFFD and decoding goes on after it.
std::u32string DecodeUtf8(std::string_view text);
