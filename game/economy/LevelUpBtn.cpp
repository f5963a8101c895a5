#include "game/economy/LevelUpBtn.h"

#include "engine/core/Assert.h"
#include "engine/reactive/Subscription.h"

namespace {
void Raise(const std::vector<std::function<void()>>& handlers) {
    auto copy = handlers; // a handler may add another
    for (auto& handler : copy) handler();
}

void SetShown(const Ref<SceneObject>& object, bool shown) {
    if (SceneObject* o = object.Get()) o->SetActive(shown);
}
} // namespace

void LevelUpBtn::Awake() {
    SF_ASSERT(_button, "the upgrade button has no button control");
    ActivateCoinMode();
    _button->OnClick().Subscribe([this] { OnTap(); }).AddTo(*this);
}

void LevelUpBtn::ActivateCoinMode() {
    if (_button) _button->SetInteractable(true);
    _isCoinMode = true;
    ActivateCoinPanel();
}

void LevelUpBtn::ActivateAdMode() {
    if (_button) _button->SetInteractable(true);
    _isCoinMode = false;
    ActivateAdPanel();
}

void LevelUpBtn::Dectivate() {
    if (_button) _button->SetInteractable(false);
    _isCoinMode = true;
    ActivateCoinPanel();
}

void LevelUpBtn::ActivateCoinPanel() {
    SetShown(_coinPanel, true);
    SetShown(_adPanel, false);
}

void LevelUpBtn::ActivateAdPanel() {
    SetShown(_coinPanel, false);
    SetShown(_adPanel, true);
}

void LevelUpBtn::SetLevelText(const std::string& levelTxt) {
    if (_levelText) _levelText->SetText(_levelHead + levelTxt);
}

void LevelUpBtn::SetCoin(int coin) {
    if (_coinAmt) _coinAmt->SetText(std::to_string(coin));
}

void LevelUpBtn::OnTap() { Raise(_isCoinMode ? OnClickWithCoinMode : OnClickWithAdMode); }
