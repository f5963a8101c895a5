#include "engine/ui/Text.h"

#include <utility>

Text::Text(TextDef def)
    : Graphic(def.color, def.raycastTarget), _text(std::move(def.text)),
      _runs(ParseTextRuns(_text)), _fontSize(def.fontSize < 1 ? 1 : def.fontSize),
      _alignment(def.alignment) {}

void Text::SetText(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    _runs = ParseTextRuns(_text);
    MarkChanged();
}

void Text::SetFontSize(int pixels) {
    if (pixels < 1) pixels = 1;
    if (pixels == _fontSize) return;
    _fontSize = pixels;
    MarkChanged();
}

void Text::SetAlignment(TextAlignment alignment) {
    if (alignment == _alignment) return;
    _alignment = alignment;
    MarkChanged();
}
