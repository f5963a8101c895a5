/*
 * Show writes the distance, offers it to the best, fills the optional labels and then activates
 * the panel before the pop plays. A tap on next runs the handlers registered at that moment. Parts
 * the scene left unset are skipped.
 */
#include "game/views/ResultView.h"

#include "engine/reactive/Subscription.h"
#include "engine/ui/NumberFormat.h"
#include "game/feedback/BestDistance.h"
#include "game/views/UIPop.h"

namespace {
std::string Metres(double distance) { return FormatF2(distance) + " m"; }
} // namespace

std::string ResultView::ShortText(double distance, double goal, bool cleared) {
    if (cleared || goal <= 0 || distance >= goal) return {};
    const double shortBy = goal - distance;
    // With a goal of 100, a distance of 97.7 is 2.3 short and gives "2.30 m short"; 90 is exactly
    // 10 short and gives nothing.
    if (shortBy >= goal * NEAR_MISS) return {};
    return Metres(shortBy) + " short";
}

void ResultView::Show(double distance, bool clearStage) {
    SetDistance(distance);
    // Offered before Best is read below, so the label already includes this result when it sets a
    // new best.
    const bool newBest = _best && _best->Offer(distance);
    if (_bestText) {
        const std::optional<double> best = _best ? _best->Best() : std::nullopt;
        _bestText->SetText(best ? "BEST " + Metres(*best) : std::string());
    }
    if (_newBestObject) _newBestObject->SetActive(newBest);
    const std::string shortBy = ShortText(distance, _goalDistance, clearStage);
    if (_shortText) {
        _shortText->SetText(shortBy);
        _shortText->GetObject().SetActive(!shortBy.empty());
    }
    GetObject().SetActive(true);
    if (_stageClearObject) _stageClearObject->SetActive(clearStage);
    if (_pop) _pop->Play();
    // Bound once, so one tap raises OnClickNextBtn once however often the panel shows.
    if (!_isNextBound && _nextBtn) {
        // The subscription is tied to this component because the lambda captures this.
        _nextBtn->OnClick().Subscribe([this] { _onClick(); }).AddTo(*this);
        _isNextBound = true;
    }
}

void ResultView::Hide() {
    GetObject().SetActive(false);
    SetDistance(0);
}

void ResultView::SetCoinReward(int coin) {
    if (_coinText) _coinText->SetText(coinTextHead + std::to_string(coin));
}

void ResultView::SetDistance(double distance) {
    if (_distanceText) _distanceText->SetText(Metres(distance));
}

void ResultView::_onClick() {
    auto handlers = OnClickNextBtn; // a handler may add another
    for (auto& handler : handlers) handler();
}
