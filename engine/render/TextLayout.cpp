/*
 * Turns text runs into placed glyphs and sprites. Runs are decoded and joined into paragraphs
 * split at newlines, a line builder wraps each paragraph into lines that start at x = 0, and only
 * then, with the line count and widths known, does the alignment move them into the rectangle.
 * Screen y points up, so later lines get smaller baselines.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // A code point takes at least one byte, and a bad byte gives one replacement, so the output
    // never outgrows this.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int length = b0 < 0x80         ? 1
                     : (b0 >> 5) == 6  ? 2
                     : (b0 >> 4) == 14 ? 3
                     : (b0 >> 3) == 30 ? 4
                                       : 0;
        // The lead byte gives its low bits and each following byte six more: E2 82 AC starts as 2,
        // becomes 0x82, then 0x20AC.
        char32_t cp = length == 1   ? b0
                      : length == 2 ? (b0 & 0x1f)
                      : length == 3 ? (b0 & 0x0f)
                                    : (b0 & 0x07);
        // The length test comes first, so a sequence cut off by the end of the text is never read
        // past it.
        bool ok = length > 0 && i + length <= text.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b >> 6) != 2) ok = false;
            cp = (cp << 6) | (b & 0x3f);
        }
        // Overlong forms, surrogates and values past Unicode are malformed too.
        static constexpr char32_t MIN_FOR_LENGTH[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < MIN_FOR_LENGTH[length] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)))
            ok = false;
        if (!ok) {
            out.push_back(U'\ufffd');
            // Only the lead byte is skipped, so a valid character right after a broken sequence
            // survives: E2 82 41 gives two replacements and then "A".
            ++i; // resynchronise at the next byte
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(length);
    }
    return out;
}

namespace {

// One thing the pen places: a character or a sprite.
struct Item {
    LaidGlyph::Kind kind = LaidGlyph::Kind::Glyph;
    char32_t codepoint = 0;
    const TextRun* run = nullptr;
};

struct Line {
    std::vector<LaidGlyph> glyphs; // x relative to the line's start
    float width = 0;
};

bool IsSpace(const Item& item) {
    return item.kind == LaidGlyph::Kind::Glyph && item.codepoint == U' ';
}

// Wraps one paragraph after another at a fixed font size and width, collecting all lines in a
// single list. The font is held by reference and must outlive the builder.
class LineBuilder {
public:
    LineBuilder(float pixels, float maxWidth, const GlyphMeasure& font)
        : _pixels(pixels), _maxWidth(maxWidth), _font(font) {}

    // One paragraph (no newlines): words wrapped at spaces to the width; a word wider than the
    // width keeps a line of its own and overflows.
    void Paragraph(const std::vector<Item>& items) {
        Line line;
        size_t i = 0;
        char32_t previous = 0;
        while (i < items.size()) {
            // The next word and the spaces before it.
            size_t wordStart = i;
            while (wordStart < items.size() && IsSpace(items[wordStart])) ++wordStart;
            size_t wordEnd = wordStart;
            while (wordEnd < items.size() && !IsSpace(items[wordEnd])) ++wordEnd;

            // The word is tried on a copy, pen and kerning state included, so a word that doesn't
            // fit leaves the current line untouched.
            Line trial = line;
            char32_t trialPrevious = previous;
            for (size_t k = i; k < wordEnd; ++k) Place(trial, items[k], trialPrevious);
            const bool fits = trial.width <= _maxWidth + 0.01f;
            // A line without glyphs takes the word whatever its width; breaking there would only
            // put an empty line before it.
            if (fits || line.glyphs.empty()) {
                line = std::move(trial);
                previous = trialPrevious;
            } else {
                _lines.push_back(std::move(line));
                line = {};
                previous = 0;
                // Starts at the word, dropping the spaces at the break. At width 100, a line of
                // 60, a space of 10 and a word of 40 make 110, so the word opens the next line at
                // x = 0.
                for (size_t k = wordStart; k < wordEnd; ++k) Place(line, items[k], previous);
            }
            i = wordEnd;
        }
        // Runs for a paragraph without items too, so a blank line in the text keeps its height.
        _lines.push_back(std::move(line));
    }

    std::vector<Line>& Lines() { return _lines; }

private:
    void Place(Line& line, const Item& item, char32_t& previous) {
        float advance;
        if (item.kind == LaidGlyph::Kind::Sprite) {
            advance = _pixels * (SPRITE_SIZE + SPRITE_GAP);
            // Zero means no left neighbour, so a character after a sprite is not kerned.
            previous = 0;
        } else {
            if (previous) line.width += _font.Kerning(previous, item.codepoint, _pixels);
            advance = _font.Advance(item.codepoint, _pixels);
            previous = item.codepoint;
        }
        // Spaces move the pen but leave no glyph, so the gap lives on only in the x of what
        // follows.
        if (!IsSpace(item))
            line.glyphs.push_back(LaidGlyph{.kind = item.kind,
                                            .codepoint = item.codepoint,
                                            .run = item.run,
                                            .x = line.width,
                                            .advance = advance});
        line.width += advance;
    }

    float _pixels;
    float _maxWidth;
    const GlyphMeasure& _font;
    std::vector<Line> _lines;
};

} // namespace

TextLayoutResult LayOutText(const std::vector<TextRun>& runs, float pixels, Rect rect,
                            TextAlignment alignment, const GlyphMeasure& font) {
    TextLayoutResult result;
    // No runs gives no lines, whereas a run with empty text still gives one line of zero width.
    if (pixels <= 0 || runs.empty()) return result;

    // Runs into paragraphs of items.
    std::vector<std::vector<Item>> paragraphs(1);
    for (const TextRun& run : runs) {
        if (run.kind == TextRun::Kind::Sprite) {
            // The glyph keeps a pointer to the caller's run, so the runs must outlive the result.
            paragraphs.back().push_back({.kind = LaidGlyph::Kind::Sprite, .run = &run});
            continue;
        }
        for (char32_t cp : DecodeUtf8(run.text)) {
            if (cp == U'\n')
                paragraphs.emplace_back();
            else if (cp != U'\r')
                paragraphs.back().push_back({.codepoint = cp == U'\t' ? U' ' : cp});
        }
    }
    LineBuilder builder(pixels, rect.width, font);
    for (const auto& p : paragraphs) builder.Paragraph(p);
    std::vector<Line>& lines = builder.Lines();
    // A line's width ends at its last visible item, not at the spaces after it.
    for (Line& line : lines)
        line.width = line.glyphs.empty() ? 0 : line.glyphs.back().x + line.glyphs.back().advance;

    const FontVerticalMetrics vm = font.VerticalMetrics(pixels);
    const float lineHeight = vm.LineHeight();
    const int count = static_cast<int>(lines.size());
    // The gap counts between lines only. Ascent 16, descent -4, gap 2 and three lines give 20 + 2
    // * 22 = 64; centred in a height of 100 from y = 0, the top is 82 and the bottom 18.
    const float blockHeight = vm.ascent - vm.descent + lineHeight * static_cast<float>(count - 1);

    // Relies on the order of the enum's values, three to a row: 5 gives column 2 and row 1, the
    // right of the middle row.
    const int column = static_cast<int>(alignment) % 3; // left, centre, right
    const int row = static_cast<int>(alignment) / 3;    // upper, middle, lower
    float top = row == 0   ? rect.YMax()
                : row == 1 ? rect.y + (rect.height + blockHeight) * 0.5f
                           : rect.y + blockHeight;
    const float firstBaseline = std::round(top - vm.ascent);

    float minX = 0, maxX = 0;
    for (int l = 0; l < count; ++l) {
        Line& line = lines[static_cast<size_t>(l)];
        // Counted from the first baseline and rounded only when stored, so a fractional line
        // height doesn't build up error: from 66 at 22.4 a line, 43.6 becomes 44 and 21.2 becomes
        // 21.
        const float baseline = firstBaseline - lineHeight * static_cast<float>(l);
        float left = column == 0   ? rect.x
                     : column == 1 ? rect.x + (rect.width - line.width) * 0.5f
                                   : rect.XMax() - line.width;
        left = std::round(left);
        // The first line sets both limits; starting from zero would stretch the bounds to the
        // screen's left edge.
        if (l == 0 || left < minX) minX = left;
        if (l == 0 || left + line.width > maxX) maxX = left + line.width;
        for (LaidGlyph g : line.glyphs) {
            g.x += left;
            g.baseline = std::round(baseline);
            result.glyphs.push_back(g);
        }
    }
    result.lineCount = count;
    const float bottom = firstBaseline - lineHeight * static_cast<float>(count - 1) + vm.descent;
    result.bounds = {minX, bottom, maxX - minX, firstBaseline + vm.ascent - bottom};
    return result;
}
