#include "game/views/ResultView.h"

#include "engine/reactive/Subscription.h"
#include "engine/ui/NumberFormat.h"

void ResultView::Show(double distance, bool clearStage) {
    SetDistance(distance);
    GetObject().SetActive(true);
    if (_stageClearObject) _stageClearObject->SetActive(clearStage);
    // Bound once, so one tap raises OnClickNextBtn once however often the panel shows.
    if (!_isNextBound && _nextBtn) {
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
    if (_distanceText) _distanceText->SetText(FormatF2(distance) + " m");
}

void ResultView::_onClick() {
    auto handlers = OnClickNextBtn; // a handler may add another
    for (auto& handler : handlers) handler();
}
