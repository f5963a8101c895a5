// The play's screens on the game scene: the pre-play screen until the first touch, the fuel
// meter from the throw, the result panel that catches the touches meant for it, and the
// upgrade levels from the store reaching the thrower and the weapon.
#include "tests/game/gameflow/GameSceneFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "game/economy/CoinReward.h"
#include "game/economy/PlayerLevel.h"
#include "game/economy/TotalCoin.h"
#include "game/throw/DragManager.h"
#include "game/views/FuelMeterPanel.h"
#include "game/views/NavToPlayView.h"
#include "game/views/ResultView.h"
#include "game/views/TotalCoinText.h"

namespace {
// Reads the alpha from the CanvasGroup on the counter text's own object. The result of
// GetComponent is used unchecked, so the group has to stay on that object and not on a parent.
float CounterAlpha(GamePlayer& player) {
    return player._totalCoinText->GetComponent<CanvasGroup>()->Alpha();
}
} // namespace

TEST_F(GameSceneTest, PrePlayScreenUntilTheFirstTouchThenTheFuelMeterFromTheThrow) {
    GamePlayer& player = Player();
    FuelMeterPanel& meter = *player._fuelMeterPanel;
    EXPECT_TRUE(player._navToPlayView->IsVisible());
    EXPECT_TRUE(player._navToPlayView->GetObject().ActiveInHierarchy());
    EXPECT_EQ(CounterAlpha(player), 1.0f);
    EXPECT_FALSE(meter.GetObject().ActiveSelf());

    // 20 counted events are above the 15 that a release needs to be passed, so the Lift below
    // leads to a throw. The checks in between see the screen while the finger is still down.
    Drag(20);
    EXPECT_FALSE(player._navToPlayView->IsVisible()) << "fading out";
    EXPECT_EQ(CounterAlpha(player), 0.0f);
    Lift();
    ASSERT_TRUE(StepUntil([&] { return Thrown(); }, 600));
    EXPECT_TRUE(meter.GetObject().ActiveSelf());
    EXPECT_EQ(meter.FillAmount(), 1.0f) << "full before any boost";
    EXPECT_FALSE(player._navToPlayView->GetObject().ActiveSelf()) << "faded out and off";

    // A press in flight boosts, and holding it for 20 frames burns fuel, which the meter must show
    // as less than full.
    finger.Press(100, 600);
    Step(20);
    EXPECT_LT(meter.FillAmount(), 1.0f);
    Lift();
}

TEST_F(GameSceneTest, PressOnTheResultPanelStartsNoDragAndReleaseOnNextStartsThePlay) {
    ResultView& result = *Sequencer()._resultView;
    Throw(20);
    ASSERT_TRUE(StepUntil([&] { return result.GetObject().ActiveSelf(); }));
    Ref<GamePlayer> ended = Sequencer().GamePlayerInstance();
    int starts = 0;
    // The subscription sits on the ended play's drag manager and is tied to that play, so starts
    // says nothing about drags in the next one. The next play is checked through AddedFrameCount
    // instead.
    Player()._dragManager->OnStartedDragging().Subscribe([&] { ++starts; }).AddTo(Player());

    finger.Press(40, 40); // the panel covers the field
    Step(3);
    Lift();
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(Sequencer().GamePlayerInstance(), ended.Get()) << "only next goes on";

    // Press and Lift are kept apart here, rather than one Tap, so that starts can be checked while
    // the button is still held.
    const Vec3 at = UI::TapPoint(*result.NextButton());
    finger.Press(at.x, at.y);
    Step();
    EXPECT_EQ(starts, 0) << "a press on the next button is no drag";
    Lift();
    EXPECT_FALSE(ended);
    EXPECT_EQ(TheThrower().AddedFrameCount(), 0.0f) << "the new play counts nothing from the tap";
    EXPECT_TRUE(Player()._navToPlayView->IsVisible());
}

TEST_F(GameSceneTest, UpgradeLevelsReachTheNextPlaysThrowerAndWeapon) {
    PlayerLevel& spin = *Player()._spinLevel;
    PlayerLevel& fuel = *Player()._fuelLevel;
    EXPECT_EQ(store.GetInt(spin.PlayerLevelKey), 1) << "written back at creation";
    EXPECT_FLOAT_EQ(TheThrower().RotationLimitSpeed(), 500);
    // LevelUp adds to the level: spin goes from 1 to 3 and fuel from 1 to 4. Each spin level is
    // worth 20 on the limit, so 500 + 2 * 20 gives the 540 below.
    spin.LevelUp(2);
    fuel.LevelUp(3);
    Sequencer().ClickNext();
    Step();
    EXPECT_FLOAT_EQ(TheThrower().RotationLimitSpeed(), 540);
    Throw(20);
    EXPECT_FLOAT_EQ(TheThrower().WeaponInstance()->TotalFuel(),
                    ThrowedObject::CalcFuelFromLevel(4));
}

namespace {
class SavedBalanceTest : public GameSceneTest {
protected:
    // The balance has to be in the store before the scene reads it, hence the callback handed to
    // the base constructor.
    SavedBalanceTest()
        : GameSceneTest([](PrefsStore& saved) { saved.SetInt(TotalCoin::TOTAL_COIN_KEY, 250); }) {}
};
} // namespace

TEST_F(SavedBalanceTest, CoinCounterCountsUpToTheStoredBalanceAndOnToEachBankedOne) {
    TotalCoinText& counter = *Player()._totalCoinText;
    EXPECT_LT(counter.CurrentValue(), 250) << "counting up from 0";
    Step(60);
    EXPECT_EQ(counter._countText->GetText(), counter.headText + "250");

    ResultView& result = *Sequencer()._resultView;
    Throw(20);
    ASSERT_TRUE(StepUntil([&] { return result.GetObject().ActiveSelf(); }));
    // Read before the tap, because going on to the next play resets the reward.
    const int coins = Sequencer()._coinReward->Value();
    Tap(*result.NextButton());
    Step(60);
    EXPECT_EQ(counter.CurrentValue(), 250 + coins);
    EXPECT_EQ(store.GetInt(TotalCoin::TOTAL_COIN_KEY), 250 + coins);
}
