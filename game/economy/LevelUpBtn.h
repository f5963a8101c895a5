// The view of one upgrade button: the label and the price, a price panel and an ad panel, and
// one tap callback list per mode. It decides nothing; its controller tells it which mode to show.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>
#include <vector>

class LevelUpBtn : public Component {
public:
    // Set by the scene.
    Ref<Text> _levelText;
    std::string _levelHead; // put before the value in the label
    Ref<Text> _coinAmt;
    Ref<SceneObject> _coinPanel;
    Ref<SceneObject> _adPanel;
    Ref<Button> _button;

    // Raised once per tap, by the mode the button is in.
    std::vector<std::function<void()>> OnClickWithCoinMode;
    std::vector<std::function<void()>> OnClickWithAdMode;

    // Interactable with the price panel; taps buy.
    void ActivateCoinMode();
    // Interactable with the ad panel; taps ask for the ad.
    void ActivateAdMode();
    // Not interactable, with the price panel.
    void Dectivate();
    void ActivateCoinPanel();
    void ActivateAdPanel();

    // The label: the head immediately followed by `levelTxt`.
    void SetLevelText(const std::string& levelTxt);
    // The price in plain decimal.
    void SetCoin(int coin);

    bool IsCoinMode() const { return _isCoinMode; }

protected:
    void Awake() override;

private:
    void OnTap();

    bool _isCoinMode = true;
};
