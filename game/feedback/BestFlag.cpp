/*
 * Reads the best once, in Start, then either hides the flag's object or places it, so a best set
 * later does not move it.
 */
#include "game/feedback/BestFlag.h"

#include "engine/ui/NumberFormat.h"
#include "game/feedback/BestDistance.h"
#include "game/feedback/DistanceMeasure.h"
#include "game/views/WorldLabel.h"

std::string BestFlag::Caption(double best) { return "BEST " + FormatF2(best) + " m"; }

void BestFlag::Start() {
    const std::optional<double> best = _best ? _best->Best() : std::nullopt;
    if (!best || *best <= 0) {
        GetObject().SetActive(false);
        return;
    }
    const Vec3 start = _startMarker ? _startMarker->GetTransform().LocalPosition() : Vec3{};
    // Metres back to world units: 12.5 m at 0.25 m per unit is 50 units out.
    const float along = static_cast<float>(*best / DistanceMeasure::METRES_PER_UNIT);
    GetTransform().SetLocalPosition({start.x + SIDE, start.y, start.z + along});
    if (_label) _label->Follow(GetObject(), {0, LABEL_AT, 0}, Caption(*best));
}
