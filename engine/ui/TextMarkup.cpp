/*
 * Splits a label's string into an ordered list of text runs and inline-sprite runs. ParseTextRuns
 * searches for tag openings, finds where each tag ends and hands the body to a TagReader, which
 * walks it once with a cursor and gives back a sheet and index, or nothing. A rejected tag costs
 * one character: its '<' joins the text and the search resumes right after it. Malformed markup
 * therefore comes out as ordinary text rather than as an error.
 */
#include "engine/ui/TextMarkup.h"

#include <charconv>
#include <optional>

namespace {

struct SpriteTag {
    std::string sheet;
    int index = 0;
};

// Reads the tag body between "<sprite" and ">", attribute by attribute; any surprise rejects
// the whole tag so the text shows it as typed.
class TagReader {
public:
    explicit TagReader(std::string_view body) : _s(body) {}

    std::optional<SpriteTag> Read() {
        SpriteTag tag;
        bool hasSheet = false, hasIndex = false;
        // The tag's own value comes first: <sprite="sheet" ...> or <sprite=N>.
        SkipSpaces();
        // Also turns away longer words such as "sprites", since the search for the opening matches
        // only a prefix.
        if (!Eat('=')) return std::nullopt;
        auto [value, quoted] = Value();
        if (!value) return std::nullopt;
        // Quotes decide the meaning: a quoted "5" names a sheet and leaves the index at 0, while a
        // bare 5 is an index with an empty sheet name. A bare value that Index refuses, such as
        // coins or -1, becomes a sheet name.
        if (quoted) {
            if (value->empty()) return std::nullopt;
            tag.sheet = std::string(*value);
            hasSheet = true;
        } else if (auto n = Index(*value)) {
            tag.index = *n;
            hasIndex = true;
        } else {
            tag.sheet = std::string(*value);
            hasSheet = true;
        }
        while (true) {
            bool spaced = SkipSpaces();
            if (_pos == _s.size()) break;
            // A closing quote can touch the next character, so ="a"index=2 is refused here for
            // want of a space.
            if (!spaced) return std::nullopt;
            std::string_view name = Name();
            SkipSpaces();
            // An index is accepted once and only after a sheet, so =3 index=4 is refused.
            if (name != "index" || hasIndex || !hasSheet || !Eat('=')) return std::nullopt;
            SkipSpaces();
            auto [v, q] = Value();
            auto n = v ? Index(*v) : std::nullopt;
            if (!n) return std::nullopt;
            tag.index = *n;
            hasIndex = true;
        }
        return tag;
    }

private:
    bool SkipSpaces() {
        size_t start = _pos;
        while (_pos < _s.size() && (_s[_pos] == ' ' || _s[_pos] == '\t')) ++_pos;
        return _pos > start;
    }
    bool Eat(char c) {
        if (_pos < _s.size() && _s[_pos] == c) {
            ++_pos;
            return true;
        }
        return false;
    }
    std::string_view Name() {
        size_t start = _pos;
        while (_pos < _s.size() && ((_s[_pos] >= 'a' && _s[_pos] <= 'z') || _s[_pos] == '_'))
            ++_pos;
        return _s.substr(start, _pos - start);
    }
    // A quoted value ("..." or '...') or a bare one up to the next space.
    std::pair<std::optional<std::string_view>, bool> Value() {
        SkipSpaces();
        if (_pos < _s.size() && (_s[_pos] == '"' || _s[_pos] == '\'')) {
            char quote = _s[_pos++];
            size_t end = _s.find(quote, _pos);
            if (end == std::string_view::npos) return {std::nullopt, true};
            std::string_view v = _s.substr(_pos, end - _pos);
            _pos = end + 1;
            return {v, true};
        }
        size_t start = _pos;
        while (_pos < _s.size() && _s[_pos] != ' ' && _s[_pos] != '\t' && _s[_pos] != '"' &&
               _s[_pos] != '\'' && _s[_pos] != '=')
            ++_pos;
        if (_pos == start) return {std::nullopt, false};
        return {_s.substr(start, _pos - start), false};
    }
    static std::optional<int> Index(std::string_view v) {
        int n = 0;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        // from_chars stops at the first non-digit, so the end check is what refuses 12px; a number
        // too large for int arrives as an error code.
        if (ec != std::errc() || end != v.data() + v.size() || n < 0) return std::nullopt;
        return n;
    }

    // A view into the caller's text; the sheet name is copied into the tag, so the result does not
    // depend on it.
    std::string_view _s;
    size_t _pos = 0;
};

// Joins onto a preceding text run, so the pieces around a rejected tag's '<' end up as one run.
void AppendText(std::vector<TextRun>& runs, std::string_view text) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().kind == TextRun::Kind::Text)
        runs.back().text.append(text);
    else
        runs.push_back({.kind = TextRun::Kind::Text, .text = std::string(text)});
}

constexpr std::string_view OPEN = "<sprite";

} // namespace

std::vector<TextRun> ParseTextRuns(std::string_view text) {
    std::vector<TextRun> runs;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t open = text.find(OPEN, pos);
        if (open == std::string_view::npos) break;
        size_t bodyStart = open + OPEN.size();
        // The body ends at the first '>' outside quotes; a tag never spans lines.
        size_t close = std::string_view::npos;
        char quote = 0;
        for (size_t i = bodyStart; i < text.size() && text[i] != '\n'; ++i) {
            char c = text[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                close = i;
                break;
            } else if (c == '<') {
                // An unquoted '<' rules the tag out, so a sheet name holding one must be quoted.
                break;
            }
        }
        std::optional<SpriteTag> tag;
        if (close != std::string_view::npos)
            tag = TagReader(text.substr(bodyStart, close - bodyStart)).Read();
        if (!tag) {
            // Not a tag: keep the '<' as text and look for the next one after it.
            AppendText(runs, text.substr(pos, open + 1 - pos));
            pos = open + 1;
            continue;
        }
        // For "hi <sprite=2>!" the tag opens at 3 and closes at 12: "hi " is added, then the
        // sprite with index 2, and the search goes on at 13 with "!".
        AppendText(runs, text.substr(pos, open - pos));
        runs.push_back({.kind = TextRun::Kind::Sprite, .sheet = tag->sheet, .index = tag->index});
        pos = close + 1;
    }
    // The rest after the last tag; when it is empty nothing is added, so an empty string gives no
    // runs.
    AppendText(runs, text.substr(pos));
    return runs;
}
