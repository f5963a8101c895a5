#include "game/feedback/DistanceView.h"

#include "engine/core/SceneObject.h"

#include <charconv>

std::string DistanceView::Format(float distance) {
    // to_chars ignores the locale, so the label reads the same everywhere.
    char buffer[48];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, distance, std::chars_format::fixed, 2);
    if (ec != std::errc()) return "0.00 m"; // not reached: the longest float fits
    return std::string(buffer, end) + " m";
}

void DistanceView::SetDistance(float distance) {
    if (_distanceText) _distanceText->SetText(Format(distance));
}

void DistanceView::Show() { GetObject().SetActive(true); }

void DistanceView::Hide() {
    GetObject().SetActive(false);
    SetDistance(0);
}
