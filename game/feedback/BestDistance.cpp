#include "game/feedback/BestDistance.h"

#include "engine/prefs/PrefsTransaction.h"

#include <cmath>

void BestDistance::Awake() {
    PrefsStore& store = Prefs::Of(GetEngine());
    if (!store.HasKey(BEST_DISTANCE_KEY)) return;
    const float best = store.GetFloat(BEST_DISTANCE_KEY, 0);
    // A key of another type has failed the store (the run stops); a value no throw can give
    // is no best, and the next play replaces it.
    if (store.Failed() || !std::isfinite(best) || best < 0) return;
    _best = best;
}

std::optional<double> BestDistance::Best() const {
    if (!_best) return std::nullopt;
    return static_cast<double>(*_best);
}

bool BestDistance::Offer(double distance) {
    _newBest = false;
    const float d = static_cast<float>(distance);
    if (!std::isfinite(d) || d < 0) return false;
    if (_best && d <= *_best) return false;
    PrefsStore& store = Prefs::Of(GetEngine());
    PrefsTransaction write(store);
    store.SetFloat(BEST_DISTANCE_KEY, d);
    if (!write.Commit()) return false; // the store failed: the run stops
    _newBest = _best.has_value();
    _best = d;
    return _newBest;
}
