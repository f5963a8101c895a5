/*
 * Keeps a label's string and its parsed runs in step.
 */
#include "engine/ui/Text.h"

#include <utility>

// The runs are parsed from _text, so _text must stay declared before _runs.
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
