// The upgrade screen of the real game scene, through taps on the buttons' on-screen centres:
// purchases, rewarded offers on the buttons out of reach and their once-a-visit rule, a haptic
// impact per level-up, and a bought spin level raising the launch speed.
#include "tests/game/gameflow/GameSceneFixture.h"

#include "game/economy/LevelUpBtn.h"
#include "game/economy/LevelUpGroupManager.h"
#include "game/economy/LevelUpManager.h"
#include "game/economy/PlayerLevel.h"
#include "game/economy/TotalCoin.h"
#include "tests/support/FakeAdNetwork.h"
#include "tests/support/RecordingHaptics.h"
#include "tests/support/Vec3Near.h"

#include <array>

namespace {
constexpr const char* REWARDED = "sawfling-rewarded";
enum Upgrade { SPIN, FUEL, COIN };

// Installed before the scene starts, so the ad manager starts the double; they outlive the
// engine.
struct Devices {
    FakeAdNetwork ads;
    RecordingHaptics haptics;
};

class UpgradeScreenTest : protected Devices, public GameSceneTest {
protected:
    UpgradeScreenTest()
        : GameSceneTest({}, [this](Engine& e) {
              AdNetworks::Install(e, ads, "test-key");
              Haptics::Install(e, haptics);
          }) {
        ads.ReportInitialized();
        Step(); // the formats are set up and loading
    }

    // A player reads a button before tapping it: an upgrade button's taps wait out its guard
    // after a change of mode.
    void Tap(Button& button) {
        if (const LevelUpBtn* view = button.GetComponent<LevelUpBtn>())
            while (view->IgnoresTaps()) Step();
        GameSceneTest::Tap(button);
    }
    LevelUpManager& Mng(Upgrade u) { return *Player()._levelUpGroup->_levelUpMngs[u]; }
    LevelUpBtn& View(Upgrade u) { return *Mng(u)._levelUpBtn; }
    Button& ButtonOf(Upgrade u) { return *View(u)._button; }
    PlayerLevel& Level(Upgrade u) { return *Mng(u)._levelData; }
    TotalCoin& Coins() { return *Sequencer()._totalCoin; }
    void SetBalance(int coins) { Coins().AddCoin(coins - Coins().Value()); }
    // The look a player reads off each button: 'c' buys, 'a' offers the ad, '-' is off.
    std::string Looks() {
        std::string looks;
        for (Upgrade u : {SPIN, FUEL, COIN}) {
            const bool ad = UI::IsVisible(*View(u)._adPanel);
            EXPECT_NE(ad, UI::IsVisible(*View(u)._coinPanel)) << "one panel at a time";
            looks += !ButtonOf(u).Interactable() ? '-' : ad ? 'a' : 'c';
        }
        return looks;
    }
    std::array<int, 3> Levels() {
        return {Level(SPIN).Level(), Level(FUEL).Level(), Level(COIN).Level()};
    }
    // The next play's upgrade screen.
    void NextVisit() {
        Sequencer().ClickNext();
        Step();
    }
    void Reward() {
        ads.ReportRewardReceived(REWARDED);
        ads.ReportRewardedHidden(REWARDED);
        Step(2); // delivered, then handed to the game in the following frame
    }
};
} // namespace

TEST_F(UpgradeScreenTest, AffordableButtonBuysItsLevelAndWithoutAReadyAdTheRestStayOff) {
    SetBalance(20); // the price of level 2
    EXPECT_EQ(Looks(), "ccc") << "all three cost the same at level 1";
    Tap(ButtonOf(SPIN));
    EXPECT_EQ(Levels(), (std::array{2, 1, 1}));
    EXPECT_EQ(Coins().Value(), 0);
    EXPECT_EQ(Looks(), "---");
    EXPECT_EQ(haptics.impacts, std::vector{HapticImpact::Light});

    Tap(ButtonOf(FUEL)); // off: the tap does nothing
    EXPECT_EQ(Levels(), (std::array{2, 1, 1}));
    EXPECT_TRUE(ads.CallsOf("ShowRewardedAd").empty());
    EXPECT_EQ(haptics.impacts.size(), 1u);
    EXPECT_TRUE(UI::IsVisible(*Player()._levelUpGroup->_levelUpGroupPanel))
        << "taps on the panel start no play";
}

TEST_F(UpgradeScreenTest, ButtonsOutOfReachOfferTheRewardedAdUntilOneIsTakenInAVisit) {
    ads.ReportRewardedLoaded(REWARDED);
    SetBalance(20); // the price of level 2
    NextVisit();
    EXPECT_EQ(Looks(), "ccc");

    Tap(ButtonOf(SPIN)); // the purchase re-evaluates every button: none is affordable now
    EXPECT_EQ(Looks(), "aaa");

    Tap(ButtonOf(COIN));
    ASSERT_EQ(ads.CallsOf("ShowRewardedAd").size(), 1u);
    EXPECT_EQ(Levels(), (std::array{2, 1, 1})) << "nothing until the reward";
    Reward();
    EXPECT_EQ(Levels(), (std::array{2, 1, 2}));
    EXPECT_EQ(Coins().Value(), 0) << "the rewarded level-up is free";
    EXPECT_EQ(haptics.impacts.size(), 2u) << "one impact per level-up";

    ads.ReportRewardedLoaded(REWARDED);
    Step();
    EXPECT_EQ(Looks(), "---") << "one rewarded level-up per visit, whatever the ad";
    Tap(ButtonOf(FUEL));
    EXPECT_EQ(ads.CallsOf("ShowRewardedAd").size(), 1u);

    NextVisit();
    EXPECT_EQ(Looks(), "aaa") << "the next visit offers again";
    Tap(ButtonOf(FUEL));
    Reward();
    EXPECT_EQ(Levels(), (std::array{2, 2, 2}));
    EXPECT_EQ(haptics.impacts.size(), 3u);
}

TEST_F(UpgradeScreenTest, BoughtSpinLevelsRaiseTheLaunchSpeedWithTheLimit) {
    struct Case {
        int buys;
        int events; // enough for full speed: the step per event was set at the play's start
        int price;  // of the levels bought: 20, 28, 36, 44, 52
        float limit;
        Vec3 launch; // the weapon's velocity at full speed
    };
    for (Case c :
         {Case{0, 210, 0, 500, {0, 2.4f, 33}}, Case{5, 250, 180, 600, {0, 2.88f, 39.6f}}}) {
        SCOPED_TRACE(c.buys);
        NextVisit();
        SetBalance(c.price);
        for (int i = 0; i < c.buys; ++i) Tap(ButtonOf(SPIN));
        ASSERT_EQ(Level(SPIN).Level(), 1 + c.buys);
        EXPECT_EQ(Coins().Value(), 0);
        EXPECT_FLOAT_EQ(TheThrower().RotationLimitSpeed(), c.limit);

        Vec3 launch{};
        TheThrower().OnThrowedWeapon.push_back(
            [&](ThrowedObject& weapon) { launch = weapon.Rb()->Velocity(); });
        Throw(c.events);
        EXPECT_THAT(launch, Vec3Near(c.launch, 1e-3f));
    }
}
