// A text label on the UI: the string it shows, its font size, colour and alignment inside its
// rect, and the string split into text and inline-sprite runs for the renderer. Game code only
// writes these values. Labels catch no taps unless made to.
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/TextMarkup.h"

#include <string>
#include <vector>

using TextColor = UIColor;

// Where the text sits inside the label's rect.
enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct TextDef {
    std::string text{};
    int fontSize = 14; // pixels of the reference screen
    TextColor color{};
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool raycastTarget = false;
};

class Text : public Graphic {
public:
    explicit Text(TextDef def = {});

    const std::string& GetText() const { return _text; }
    void SetText(std::string text);
    int FontSize() const { return _fontSize; }
    TextAlignment Alignment() const { return _alignment; }

    // The text split at its sprite tags; rebuilt when the text changes.
    const std::vector<TextRun>& Runs() const { return _runs; }

private:
    std::string _text;
    std::vector<TextRun> _runs;
    int _fontSize;
    TextAlignment _alignment;
};
