#include "game/economy/LevelUpManager.h"

#include "engine/core/Assert.h"
#include "engine/prefs/PrefsTransaction.h"
#include "engine/reactive/Subscription.h"
#include "engine/ui/NumberFormat.h"
#include "game/ads/MediationManager.h"
#include "game/ads/RewardIntegrator.h"
#include "game/economy/ILevelValueCalcurator.h"
#include "game/economy/LevelUpBtn.h"
#include "game/economy/PlayerLevel.h"
#include "game/economy/TotalCoin.h"

namespace {
// The first rewarded unit, the one every game feature uses.
constexpr int REWARD_INDEX = 0;

template <class Arg>
void Raise(const std::vector<std::function<void(Arg)>>& handlers, Arg arg) {
    auto copy = handlers; // a handler may add another
    for (auto& handler : copy) handler(arg);
}
} // namespace

void LevelUpManager::Awake() {
    SF_ASSERT(_totalCoin && _levelUpBtn && _levelData && _levelValueCalc,
              "the upgrade button's controller is not wired by the scene");
    // The view's callback lists may outlive this controller, so the handlers check for it.
    Ref<LevelUpManager> self = this;
    _levelUpBtn->OnClickWithCoinMode.push_back([self] {
        if (self) self->_ApplyLevelUp(false);
    });
    _levelUpBtn->OnClickWithAdMode.push_back([self] {
        if (self) self->ShowRewardedLevelUp();
    });

    // Each delivers the current value at once, so label, price and state are set from here on.
    _levelData->OnLevelChanged()
        .Subscribe([this](int level) {
            if (_levelUpBtn) _levelUpBtn->SetLevelText(Label(level));
        })
        .AddTo(*this);
    _levelData->OnNeedCoinChanged()
        .Subscribe([this](int coin) {
            if (_levelUpBtn) _levelUpBtn->SetCoin(coin);
            _UpdateView();
        })
        .AddTo(*this);
    _totalCoin->OnValueChanged()
        .Subscribe([this] {
            if (_levelUpBtn && _levelData) _levelUpBtn->SetLevelText(Label(_levelData->Level()));
            _UpdateView();
        })
        .AddTo(*this);
}

void LevelUpManager::ActivateAdMode() {
    MediationManager* ads = MediationManager::Instance(GetScene());
    if (ads == nullptr || !ads->IsRewardedAdReady(REWARD_INDEX)) return;
    _state = ButtonState::Reward;
    _OnStateChange();
    if (_levelUpBtn) _levelUpBtn->ActivateAdMode();
}

void LevelUpManager::Reset() { UpdateViewWithCoin(); }

void LevelUpManager::UpdateViewWithCoin() {
    const bool enough = isEnoughCoin();
    _state = enough ? ButtonState::Coin : ButtonState::Deactive;
    if (LevelUpBtn* btn = _levelUpBtn.Get()) {
        if (enough)
            btn->ActivateCoinMode();
        else
            btn->Dectivate();
    }
    _OnStateChange();
}

void LevelUpManager::_UpdateView() {
    if (!isEnoughCoin() && _state == ButtonState::Reward) return;
    UpdateViewWithCoin();
}

bool LevelUpManager::isEnoughCoin() const {
    if (!_totalCoin || !_levelData) return false;
    return _totalCoin->Value() >= _levelData->NeedCoin();
}

void LevelUpManager::_ApplyLevelUp(bool reward) {
    if (!_totalCoin || !_levelData) return;
    const int price = _levelData->NeedCoin();
    LevelUpRecord record;
    if (reward) {
        _levelData->LevelUp(1);
        UpdateViewWithCoin();
        record = std::make_shared<LevelUpWithReward>(_levelData->Level());
    } else {
        // The balance may have fallen since the state was assigned.
        if (!isEnoughCoin()) {
            _UpdateView();
            return;
        }
        // The price and the level reach the disk together, so a kill or a full disk between the
        // two writes cannot take the coins without the level.
        PrefsTransaction purchase(Prefs::Of(GetEngine()));
        _totalCoin->AddCoin(-price);
        _levelData->LevelUp(1);
        // A store that could not save has failed and the run stops with it; the purchase is
        // not announced.
        if (!purchase.Commit()) return;
        record = std::make_shared<LevelUpWithCoin>(_levelData->Level(), price);
    }
    Raise<const LevelUpRecord&>(OnLevelUp, record);
}

void LevelUpManager::_OnStateChange() { Raise(OnStateChanged, _state); }

std::string LevelUpManager::Label(int level) const {
    return _levelValueCalc ? FormatGeneral(_levelValueCalc->Calc(level)) : std::string();
}

void LevelUpManager::ShowRewardedLevelUp() {
    // Without an ad ready the integrator grants at once; an ad closed early never calls back.
    RewardIntegrator* integrator = RewardIntegrator::Instance(GetScene());
    if (integrator == nullptr) return;
    Ref<LevelUpManager> self = this;
    integrator->ShowReward([self] {
        if (self) self->_ApplyLevelUp(true);
    });
}
