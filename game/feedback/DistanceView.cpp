/*
 * Turns distances into label text and switches the view's object; as Hide also zeroes the text, a
 * later Show does not bring back the old distance.
 */
#include "game/feedback/DistanceView.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/NumberFormat.h"

std::string DistanceView::Format(double distance) { return FormatF2(distance) + " m"; }

void DistanceView::SetDistance(double distance) {
    if (_distanceText) _distanceText->SetText(Format(distance));
}

void DistanceView::Show() { GetObject().SetActive(true); }

void DistanceView::Hide() {
    GetObject().SetActive(false);
    SetDistance(0);
}
