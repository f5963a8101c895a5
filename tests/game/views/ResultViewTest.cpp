// The result panel: its texts and marker, Hide's reset, the next button bound once however often
// the panel shows, and, on the game scene, one tap on next after several plays banking the
// reward once and starting exactly one play.
#include "tests/game/gameflow/GameSceneFixture.h"
#include "tests/support/SceneTest.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/economy/CoinReward.h"
#include "game/economy/TotalCoin.h"
#include "game/views/ResultView.h"

namespace {
class ResultViewTest : public SceneTest {
protected:
    // Builds the panel's children first and wires them to the view by hand. The recipes write into
    // the locals by reference, so the texts and the button are there when the view's fields are
    // set. The panel ends switched off, which leaves it to Show to switch it on.
    ResultViewTest() {
        SceneObject& panel = Spawn("Panel");
        auto child = [&](const char* name, const Recipe& r) {
            return &Spawn(name, r, &panel.GetTransform());
        };
        Ref<Text> distance, coins;
        Ref<Button> next;
        child("Distance", [&](SceneObject& o) { distance = o.AddComponent<Text>(); });
        child("Coins", [&](SceneObject& o) { coins = o.AddComponent<Text>(); });
        child("Next", [&](SceneObject& o) { next = o.AddComponent<Button>(); });
        marker = child("Clear", {});
        view = panel.AddComponent<ResultView>();
        view->_distanceText = distance;
        view->_coinText = coins;
        view->_nextBtn = next;
        view->_stageClearObject = marker;
        panel.SetActive(false);
    }
    std::string Distance() { return view->_distanceText->GetText(); }

    Ref<ResultView> view;
    Ref<SceneObject> marker;
};
} // namespace

TEST_F(ResultViewTest, ShowFillsThePanelAndHideResetsTheDistance) {
    struct Case {
        float distance;
        bool clear;
        const char* text;
    };
    // The cleared case stands in the middle, so the marker has to come on and then go off again on
    // the same view.
    for (Case c :
         {Case{2.5f, false, "2.50 m"}, Case{50, true, "50.00 m"}, Case{0, false, "0.00 m"}}) {
        SCOPED_TRACE(c.text);
        view->Show(c.distance, c.clear);
        EXPECT_TRUE(view->GetObject().ActiveSelf());
        EXPECT_EQ(marker->ActiveSelf(), c.clear);
        EXPECT_EQ(Distance(), c.text);
        view->Hide();
        EXPECT_FALSE(view->GetObject().ActiveSelf());
        // The first two cases prove the reset, since their shown text differs from this one; in
        // the third both read the same.
        EXPECT_EQ(Distance(), "0.00 m");
    }
    view->SetCoinReward(0);
    EXPECT_EQ(view->_coinText->GetText(), "<sprite=\"coins\" index=0>0");
}

TEST_F(ResultViewTest, OneTapRaisesNextOnceHoweverOftenThePanelShowed) {
    int raised = 0;
    view->OnClickNextBtn.push_back([&] { ++raised; });
    // The listener is already registered, so a raise here could only come from a button bound
    // before Show.
    view->_nextBtn->Click();
    EXPECT_EQ(raised, 0) << "bound by the first Show";
    // Binding on each Show would make the single click below raise the event five times.
    for (int i = 0; i < 5; ++i) view->Show(1, false);
    view->_nextBtn->Click();
    EXPECT_EQ(raised, 1);
}

TEST_F(GameSceneTest, OneTapOnNextAfterManyPlaysBanksOnceAndStartsOnePlay) {
    TotalCoin& total = *scene().FindFirstActive<TotalCoin>();
    ResultView& result = *Sequencer()._resultView;
    CoinReward& reward = *Sequencer()._coinReward;
    int raised = 0;
    result.OnClickNextBtn.push_back([&] { ++raised; });
    // The running total the test keeps itself. It grows only after a tap, so the stored total is
    // checked against the old sum while the reward is still pending.
    int expected = total.Value();
    for (int play = 1; play <= 3; ++play) {
        SCOPED_TRACE(play);
        Throw(20);
        // An assert, because the checks and the tap below make sense only while the result is on
        // screen.
        ASSERT_TRUE(StepUntil([&] { return result.GetObject().ActiveSelf(); }));
        // Read before the tap, which sets the reward back to 0.
        const int coins = reward.Value();
        EXPECT_GT(coins, 0);
        EXPECT_EQ(result._coinText->GetText(), result.coinTextHead + std::to_string(coins));
        EXPECT_EQ(store.GetInt(CoinReward::PENDING_COIN_REWARD_KEY), coins)
            << "kept in the store while the result shows";
        EXPECT_EQ(store.GetInt(TotalCoin::TOTAL_COIN_KEY), expected);
        // Held across the tap so that it can be seen to turn empty once the old play's player is
        // destroyed.
        Ref<GamePlayer> before = Sequencer().GamePlayerInstance();
        Tap(*result.NextButton());
        expected += coins;
        // The listener was added once, before the loop, so the count matches the play number. A
        // button bound again for each play would get ahead of it from the second play on.
        EXPECT_EQ(raised, play) << "one tap, one raise";
        EXPECT_EQ(total.Value(), expected) << "banked once";
        EXPECT_EQ(store.GetInt(TotalCoin::TOTAL_COIN_KEY), expected);
        EXPECT_EQ(store.GetInt(CoinReward::PENDING_COIN_REWARD_KEY), 0);
        EXPECT_EQ(reward.Value(), 0);
        EXPECT_FALSE(result.GetObject().ActiveSelf());
        EXPECT_FALSE(before) << "the old play is gone";
        EXPECT_EQ(result._coinText->GetText(), result.coinTextHead + "0")
            << "the new play's reward drives the panel";
        // The new play has to wait for a throw of its own, which the next pass of the loop makes.
        EXPECT_EQ(TheThrower().AddedFrameCount(), 0.0f);
        EXPECT_FALSE(Thrown());
    }
}

TEST(ResultViewShortText, ANearMissSaysHowFarShortItCame) {
    struct Case {
        double distance, goal;
        bool cleared;
        const char* text;
    };
    // With a goal of 50, a gap of 4.99 gives a text and a gap of exactly 5 gives none. A cleared
    // 49.999 stays silent because the flag wins over the remaining gap. A distance past the goal,
    // or a goal of 0, leaves nothing to be short of.
    for (Case c : {Case{47.7, 50, false, "2.30 m short"}, Case{45.01, 50, false, "4.99 m short"},
                   Case{45, 50, false, ""}, Case{30, 50, false, ""}, Case{50, 50, true, ""},
                   Case{49.999, 50, true, ""}, Case{60, 50, false, ""}, Case{9.5, 0, false, ""}}) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(ResultView::ShortText(c.distance, c.goal, c.cleared), c.text);
    }
}

TEST_F(ResultViewTest, TheNearMissLineShowsOnlyForANearMiss) {
    Ref<Text> shortBy =
        Spawn(
            "Short", [](SceneObject& o) { o.AddComponent<Text>(); }, &view->GetTransform())
            .GetComponent<Text>();
    // Wired only in this test; the fixture does not set this field, so the other tests call Show
    // without it.
    view->_shortText = shortBy;
    view->_goalDistance = 50;
    view->Show(47.7, false);
    EXPECT_EQ(shortBy->GetText(), "2.30 m short");
    EXPECT_TRUE(shortBy->GetObject().ActiveSelf());
    // Same view, straight after a near miss: the line that was just shown has to be switched off
    // again.
    view->Show(50, true);
    EXPECT_FALSE(shortBy->GetObject().ActiveSelf());
}
