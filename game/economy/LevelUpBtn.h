// The view of one upgrade button: the label and the price, a price panel and an ad panel, and
// one tap callback list per mode. It decides nothing; its controller tells it which mode to show.
// Its look follows the mode (the ad offer in a colour of its own), a refused tap shakes it and
// says how many coins are missing, and a tap that comes right after the mode changed is ignored.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/ButtonState.h"

#include <functional>
#include <string>
#include <vector>

class TotalCoin;

class LevelUpBtn : public Component {
public:
    // Taps less than this many seconds of real time after the mode changed are ignored, so a
    // quick series of purchases never runs on into the ad offer the last one brought up.
    inline static constexpr double KIND_CHANGE_GUARD = 0.3;
    // A refused tap: the shake's length and the missing coins' showing, in real seconds.
    inline static constexpr float SHAKE_SECONDS = 0.4f;
    inline static constexpr float MISSING_SECONDS = 1.5f;

    // Set by the scene.
    Ref<Text> _levelText;
    std::string _levelHead; // put before the value in the label
    Ref<Text> _coinAmt;
    Ref<SceneObject> _coinPanel;
    Ref<SceneObject> _adPanel;
    Ref<Button> _button;
    // The look, each optional: the face coloured by the mode, and the tag that shows the coins
    // missing (its text reads `_missingHead` and the amount) over the balance they are missing
    // from.
    Ref<Image> _face;
    UIColor _coinColor{0.15f, 0.35f, 0.75f, 1};
    UIColor _adColor{0.6f, 0.2f, 0.75f, 1};
    Ref<SceneObject> _missingTag;
    Ref<Text> _missingText;
    std::string _missingHead = "NEED ";
    Ref<TotalCoin> _totalCoin;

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
    // The mode shown: Deactive, Coin or Reward.
    ButtonState Kind() const { return _kind; }
    // Whether a tap now would be ignored for a mode changed too recently.
    bool IgnoresTaps() const;
    // Seconds of real time until taps count again; 0 when they do.
    double GuardLeft() const;

protected:
    void Awake() override;
    // Runs the shake and the missing coins' tag; both are worked out from the time of the
    // refused tap, so a panel hidden halfway comes back at rest.
    void Update() override;

private:
    void OnTap();
    void OnRefused();
    void SetKind(ButtonState kind);
    void SetShakeOffset(float units);
    void HideMissing();

    bool _isCoinMode = true;
    ButtonState _kind = ButtonState::Coin;
    double _kindChangedAt = -1e9;
    int _price = 0;
    double _refusedAt = -1e9;
    bool _shaking = false;
    bool _missingShown = false;
    float _restX = 0; // the rect's offset before the shake moved it
};
