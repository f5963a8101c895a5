/*
 * Draws one upgrade button and routes its taps. The three mode methods set interactability, tap
 * route and panel, then pass through SetKind, which colours the face and starts the guard against
 * early taps. An accepted click raises the callback list of the current mode, while a denied one
 * starts the shake and, if coins are missing, the tag. Update then animates both from the single
 * time stamp _refusedAt.
 */
#include "game/economy/LevelUpBtn.h"

#include "engine/core/Assert.h"
#include "engine/core/Time.h"
#include "engine/reactive/Subscription.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/UIRect.h"
#include "game/economy/TotalCoin.h"

#include <cmath>

namespace {
void Raise(const std::vector<std::function<void()>>& handlers) {
    auto copy = handlers; // a handler may add another
    for (auto& handler : copy) handler();
}

void SetShown(const Ref<SceneObject>& object, bool shown) {
    if (SceneObject* o = object.Get()) o->SetActive(shown);
}

// The shake: a few swings to either side, dying away, in reference units.
constexpr float SHAKE_UNITS = 18;
// Over the 0.4 s shake this makes 3.6 swings.
constexpr float SHAKE_SWINGS_PER_SECOND = 9;
// The tag lands a little large and settles, then fades out over its last moments.
constexpr float TAG_POP_SECONDS = 0.12f;
constexpr float TAG_POP_SCALE = 1.25f;
constexpr float TAG_FADE_SECONDS = 0.4f;
constexpr float TWO_PI = 6.2831853f;
} // namespace

// While the kind is still the initial Coin, SetKind returns early here: the guard does not start,
// so taps count at once, and the tag needs the explicit HideMissing at the end.
void LevelUpBtn::Awake() {
    SF_ASSERT(_button, "the upgrade button has no button control");
    ActivateCoinMode();
    _button->OnClick().Subscribe([this] { OnTap(); }).AddTo(*this);
    _button->OnDenied().Subscribe([this] { OnRefused(); }).AddTo(*this);
    HideMissing();
}

void LevelUpBtn::ActivateCoinMode() {
    if (_button) _button->SetInteractable(true);
    _isCoinMode = true;
    ActivateCoinPanel();
    SetKind(ButtonState::Coin);
}

void LevelUpBtn::ActivateAdMode() {
    if (_button) _button->SetInteractable(true);
    _isCoinMode = false;
    ActivateAdPanel();
    SetKind(ButtonState::Reward);
}

// The tap route goes back to coins as well, so no ad callback stays armed behind the price panel.
void LevelUpBtn::Dectivate() {
    if (_button) _button->SetInteractable(false);
    _isCoinMode = true;
    ActivateCoinPanel();
    SetKind(ButtonState::Deactive);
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
    _price = coin;
    if (_coinAmt) _coinAmt->SetText(FormatCoins(coin));
}

// A change at 10.0 s leaves 0.2 s at 10.1 s; the initial stamp of -1e9 lies so far back that it
// gives 0.
double LevelUpBtn::GuardLeft() const {
    const double left = _kindChangedAt + KIND_CHANGE_GUARD - GetTime().RealSinceStart();
    return left > 0 ? left : 0;
}

bool LevelUpBtn::IgnoresTaps() const { return GuardLeft() > 0; }

void LevelUpBtn::OnTap() {
    if (IgnoresTaps()) return;
    Raise(_isCoinMode ? OnClickWithCoinMode : OnClickWithAdMode);
}

void LevelUpBtn::SetKind(ButtonState kind) {
    // Coloured before the early return, so the face is right even when the kind stays the same.
    // The return keeps repeated evaluations of an unchanged mode from restarting the guard.
    if (_face) _face->SetColor(kind == ButtonState::Reward ? _adColor : _coinColor);
    if (kind == _kind) return;
    _kind = kind;
    // A change made while the button is hidden (the balance banked on the result screen) is
    // not one a player's tap could run into.
    if (GetObject().ActiveInHierarchy()) _kindChangedAt = GetTime().RealSinceStart();
    // Coins missing from a button that is no longer refused are old news.
    if (kind != ButtonState::Deactive) HideMissing();
}

void LevelUpBtn::OnRefused() {
    _refusedAt = GetTime().RealSinceStart();
    // Read only at rest: during a shake the rect is already displaced, and taking that as the rest
    // position would let the button drift with each refused tap.
    if (!_shaking)
        if (const UIRect* rect = GetComponent<UIRect>()) _restX = rect->Def().anchoredPosition.x;
    _shaking = true;
    // A price of 50 against a balance of 30 shows 20. Without a balance to compare, the button
    // only shakes.
    const int missing = _totalCoin ? _price - _totalCoin->Value() : 0;
    if (missing <= 0 || !_missingTag) return;
    if (_missingText)
        _missingText->SetText(_missingHead + "<sprite=\"coins\" index=0>" + FormatCoins(missing));
    _missingTag->SetActive(true);
    _missingShown = true;
    Update(); // shown as it should look from its first drawing
}

void LevelUpBtn::Update() {
    if (!_shaking && !_missingShown) return;
    const float t = static_cast<float>(GetTime().RealSinceStart() - _refusedAt);
    if (_shaking) {
        // Ends exactly on the rest position, whatever the last frame's swing was.
        if (t >= SHAKE_SECONDS) {
            _shaking = false;
            SetShakeOffset(0);
        } else {
            // The swing shrinks linearly to nothing: at 0.1 s the reach is 13.5 units and the
            // offset about -7.9.
            SetShakeOffset(SHAKE_UNITS * (1 - t / SHAKE_SECONDS) *
                           std::sin(TWO_PI * SHAKE_SWINGS_PER_SECOND * t));
        }
    }
    if (_missingShown) {
        SceneObject* tag = _missingTag.Get();
        if (!tag || t >= MISSING_SECONDS) {
            HideMissing();
            return;
        }
        // Scale runs from 1.25 at the start through 1.125 at 0.06 s to 1 from 0.12 s on.
        const float pop = t < TAG_POP_SECONDS ? 1 - t / TAG_POP_SECONDS : 0;
        const float scale = 1 + (TAG_POP_SCALE - 1) * pop;
        tag->GetTransform().SetLocalScale({scale, scale, 1});
        // The quotient stays at 1 or more until 1.1 s, then falls, reaching 0.5 at 1.3 s.
        if (CanvasGroup* group = tag->GetComponent<CanvasGroup>())
            group->SetAlpha((MISSING_SECONDS - t) / TAG_FADE_SECONDS);
    }
}

void LevelUpBtn::SetShakeOffset(float units) {
    UIRect* rect = GetComponent<UIRect>();
    if (!rect) return;
    // Edits a copy of the whole definition, so everything but the x offset stays as laid out.
    UIRectDef def = rect->Def();
    def.anchoredPosition.x = _restX + units;
    rect->Set(def);
}

// Leaves a running shake alone; that ends by its own time.
void LevelUpBtn::HideMissing() {
    _missingShown = false;
    if (SceneObject* tag = _missingTag.Get()) tag->SetActive(false);
}
