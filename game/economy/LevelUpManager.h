// The controller of one upgrade button: shows the upgrade's value and price, keeps the button
// inactive, a coin purchase or a rewarded-ad offer, and applies the level-up on a tap. The group
// decides across the buttons when an offer of an ad is allowed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/economy/ButtonState.h"
#include "game/economy/LevelUpData.h"

#include <functional>
#include <string>
#include <vector>

class ILevelValueCalcurator;
class LevelUpBtn;
class PlayerLevel;
class TotalCoin;

class LevelUpManager : public Component {
public:
    // Set by the scene.
    Ref<TotalCoin> _totalCoin;
    Ref<LevelUpBtn> _levelUpBtn;
    Ref<PlayerLevel> _levelData;
    Ref<ILevelValueCalcurator> _levelValueCalc; // the value the label shows

    // Raised after each level-up, with how it was paid for.
    std::vector<std::function<void(const LevelUpRecord&)>> OnLevelUp;
    // Raised on every assignment of the state, also when it stays the same.
    std::vector<std::function<void(ButtonState)>> OnStateChanged;

    bool IsDeactive() const { return _state == ButtonState::Deactive; }
    bool IsCoin() const { return _state == ButtonState::Coin; }
    bool IsReward() const { return _state == ButtonState::Reward; }
    ButtonState State() const { return _state; }

    // Offers the level-up for a rewarded ad, if one is ready now; otherwise changes nothing.
    void ActivateAdMode();
    void Reset();
    // Coin when the balance covers the price, Deactive otherwise; drops an ad offer.
    void UpdateViewWithCoin();

protected:
    void Awake() override;

private:
    // Like UpdateViewWithCoin, except that an ad offer stays while the price is out of reach.
    void _UpdateView();
    bool isEnoughCoin() const;
    void _ApplyLevelUp(bool reward);
    void _OnStateChange();
    std::string Label(int level) const;
    void ShowRewardedLevelUp();

    ButtonState _state = ButtonState::Deactive;
};
