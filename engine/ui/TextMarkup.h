// The inline markup of labels: `<sprite="sheet" index=N>` draws sprite N of the named sprite
// sheet inside the text. A label's string is split into runs of plain text and sprites for the
// renderer; anything that is not a well-formed sprite tag stays as literal text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TextRun {
    enum class Kind { Text, Sprite };
    Kind kind = Kind::Text;
    // The characters of a text run.
    std::string text{};
    // The sheet and index of a sprite run.
    std::string sheet{};
    int index = 0;

    bool operator==(const TextRun&) const = default;
};

// Accepted forms: <sprite="sheet" index=N>, <sprite="sheet"> (index 0) and <sprite=N> (no
// sheet: the renderer's default one). Attribute values may be quoted; N is a non-negative
// integer. Adjacent text is merged into one run; an empty string gives no runs.
std::vector<TextRun> ParseTextRuns(std::string_view text);
