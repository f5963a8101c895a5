// The upgrade screen for tests: three upgrade buttons (spin, fuel, coin rate) side by side on a
// canvas with their levels and the balance, the ad manager over the network double, the reward
// integrator, the haptics switch over a recording device, the group, and a finger for taps.
#pragma once

#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISystem.h"
#include "game/ads/MediationManager.h"
#include "game/ads/RewardIntegrator.h"
#include "game/economy/BoostLevelCalcurator.h"
#include "game/economy/LevelUpBtn.h"
#include "game/economy/LevelUpGroupManager.h"
#include "game/economy/LevelUpManager.h"
#include "game/economy/PlayerLevel.h"
#include "game/economy/RewardCoinRateCalcurator.h"
#include "game/economy/SpinLevelCalcurator.h"
#include "game/economy/TotalCoin.h"
#include "game/feedback/HapticActiveManager.h"
#include "tests/support/FakeAdNetwork.h"
#include "tests/support/RecordingHaptics.h"
#include "tests/support/SceneTest.h"

#include <array>
#include <string>
#include <vector>

enum UpgradeIndex { SPIN = 0, FUEL = 1, COIN = 2 };

inline constexpr const char* REWARDED_ID = "rewarded-0";

class LevelUpScene : public SceneTest {
protected:
    struct Upgrade {
        PlayerLevel* level = nullptr;
        LevelUpManager* mng = nullptr;
        LevelUpBtn* btn = nullptr;
        Button* button = nullptr;
        Text* label = nullptr;
        Text* price = nullptr;
        SceneObject* coinPanel = nullptr;
        SceneObject* adPanel = nullptr;
        std::vector<LevelUpRecord> records;
        std::vector<ButtonState> states; // every OnStateChanged
    };

    LevelUpScene()
        : ui(UISystem::Install(engine)),
          finger(Input::Find(engine)->EmplaceSource<ScriptedTouchSource>(engine)) {}

    // Before Build: leave out the group or the haptics switch.
    bool withGroup = true;
    bool withHaptics = true;

    // The stored balance and levels, the scene built, and its first frame run so the reward
    // integrator listens. The group is not activated: the game player does that.
    void Build(int balance, std::array<int, 3> levels = {1, 1, 1}) {
        store.SetInt("TOTAL_COIN", balance);
        for (int i = 0; i < 3; ++i) store.SetInt(KEYS[i], levels[size_t(i)]);

        Spawn("Ads", [](SceneObject& o) {
            o.AddComponent<MediationManager>().androidAdUnits = AdUnits("", {REWARDED_ID}, "");
            o.AddComponent<RewardIntegrator>();
        });
        if (withHaptics)
            Spawn("Haptics", [](SceneObject& o) { o.AddComponent<HapticActiveManager>(); });
        totalCoin = &Spawn("TotalCoin").AddComponent<TotalCoin>();

        SceneObject& canvas = Spawn("Canvas", [](SceneObject& o) { o.AddComponent<Canvas>(); });
        panel = &Child(canvas, "LevelUpPanel", Box(0, 0, 1080, 400));
        for (int i = 0; i < 3; ++i) BuildUpgrade(i);

        if (withGroup)
            Spawn("LevelUpGroup", [&](SceneObject& o) {
                group = &o.AddComponent<LevelUpGroupManager>();
                for (Upgrade& u : up) group->_levelUpMngs.push_back(u.mng);
                group->_levelUpGroupPanel = panel;
            });
        Step();
    }

    std::array<ButtonState, 3> States() const {
        return {up[0].mng->State(), up[1].mng->State(), up[2].mng->State()};
    }
    // Rewarded unit 0 ready or not at the network.
    void SetAdReady(bool ready) { network.SetRewardedReady(REWARDED_ID, ready); }
    // The network reports the reward from its thread; the frame after delivers it.
    void WatchAdToTheEnd() {
        network.ReportRewardReceived(REWARDED_ID);
        Step();
    }
    // A press and release on the button through the touch path, as a player taps: once the
    // button's mode has stood long enough for taps to count (LevelUpBtn::KIND_CHANGE_GUARD).
    void Tap(int i) {
        while (up[size_t(i)].btn->IgnoresTaps()) Step();
        QuickTap(i);
    }
    // The button's listeners run as a tap's would, once its guard lets taps count.
    void Click(int i) {
        while (up[size_t(i)].btn->IgnoresTaps()) Step();
        up[size_t(i)].button->Click();
    }
    // The same tap at once, whatever the button's guard.
    void QuickTap(int i) {
        const Vec3 at = UI::TapPoint(*up[size_t(i)].button);
        finger.Press(at.x, at.y);
        Step();
        finger.Release();
        Step();
    }

    MemoryPrefsStore store;
    Prefs::Scope prefs{engine, store};
    RecordingHaptics haptics;
    Haptics::Scope hapticsInstalled{engine, haptics};
    FakeAdNetwork network;
    AdNetworks::Scope adsInstalled{engine, network, "test-key"};
    UISystem& ui;
    ScriptedTouchSource& finger;

    TotalCoin* totalCoin = nullptr;
    SceneObject* panel = nullptr;
    LevelUpGroupManager* group = nullptr;
    std::array<Upgrade, 3> up{};

    static constexpr std::array<const char*, 3> KEYS{"SPIN_LEVEL", "FUEL_LEVEL", "COIN_LEVEL"};
    static constexpr std::array<const char*, 3> HEADS{"SPEED ", "FUEL ", "COIN x"};

private:
    static UIRectDef Box(float x, float y, float w, float h) {
        return {.anchorMin = {0, 0},
                .anchorMax = {0, 0},
                .pivot = {0, 0},
                .anchoredPosition = {x, y},
                .sizeDelta = {w, h}};
    }
    SceneObject& Child(SceneObject& parent, std::string name, UIRectDef rect,
                       const Recipe& extra = {}) {
        return Spawn(
            std::move(name),
            [&](SceneObject& o) {
                o.AddComponent<UIRect>(rect);
                if (extra) extra(o);
            },
            &parent.GetTransform());
    }

    // The view first, then its level and controller, as the game scene builds them.
    void BuildUpgrade(int i) {
        Upgrade& u = up[size_t(i)];
        Child(*panel, std::string("Upgrade") + KEYS[size_t(i)],
              Box(40 + 340 * float(i), 40, 300, 300), [&](SceneObject& o) {
                  o.AddComponent<Image>(ImageDef{.raycastTarget = true});
                  u.button = &o.AddComponent<Button>();
                  u.label = &Child(o, "Label", Box(0, 200, 300, 100)).AddComponent<Text>();
                  u.coinPanel = &Child(o, "CoinPanel", Box(0, 0, 300, 200));
                  u.price = &Child(*u.coinPanel, "Price", Box(0, 0, 300, 200)).AddComponent<Text>();
                  u.adPanel = &Child(o, "AdPanel", Box(0, 0, 300, 200));
                  u.btn = &o.AddComponent<LevelUpBtn>();
                  u.btn->_levelText = u.label;
                  u.btn->_levelHead = HEADS[size_t(i)];
                  u.btn->_coinAmt = u.price;
                  u.btn->_coinPanel = u.coinPanel;
                  u.btn->_adPanel = u.adPanel;
                  u.btn->_button = u.button;
              });
        Spawn(std::string("Level") + KEYS[size_t(i)], [&](SceneObject& l) {
            u.level = &l.AddComponent<PlayerLevel>();
            u.level->PlayerLevelKey = KEYS[size_t(i)];
        });
        Spawn(std::string("Controller") + KEYS[size_t(i)], [&](SceneObject& c) {
            u.mng = &c.AddComponent<LevelUpManager>();
            u.mng->_totalCoin = totalCoin;
            u.mng->_levelUpBtn = u.btn;
            u.mng->_levelData = u.level;
            if (i == SPIN) u.mng->_levelValueCalc = &c.AddComponent<SpinLevelCalcurator>();
            if (i == FUEL) u.mng->_levelValueCalc = &c.AddComponent<BoostLevelCalcurator>();
            if (i == COIN) u.mng->_levelValueCalc = &c.AddComponent<RewardCoinRateCalcurator>();
            u.mng->OnLevelUp.push_back([&u](const LevelUpRecord& r) { u.records.push_back(r); });
            u.mng->OnStateChanged.push_back([&u](ButtonState s) { u.states.push_back(s); });
        });
    }
};

inline const char* Name(ButtonState s) {
    switch (s) {
    case ButtonState::Deactive: return "Deactive";
    case ButtonState::Coin: return "Coin";
    case ButtonState::Reward: return "Reward";
    }
    return "?";
}
inline void PrintTo(ButtonState s, std::ostream* os) { *os << Name(s); }
