// One upgrade button's controller on its own (no group): label, price and state from the balance
// and the level, coin purchases, the ad offer and the rewarded level-up.
#include "tests/game/economy/LevelUpFixture.h"

namespace {

using S = ButtonState;

// Drives single upgrade buttons with the group switched off, so an ad offer appears only when a
// test calls ActivateAdMode itself. Build sets up three upgrades over one shared balance, and a
// change of that balance makes the controllers re-evaluate their states. Click goes through the
// button control and is lost when that is disabled, while CoinTap calls the coin handlers
// directly. Tests follow a tap through balance, level, price text and state, and through the
// `states` and `records` collected per upgrade. The two parameterized suites cover the view at
// creation and the outcomes of an ad offer.
class LevelUpControlTest : public LevelUpScene {
protected:
    LevelUpControlTest() { withGroup = false; }

    // The coin handler as a tap in coin mode raises it, whatever the button control allows.
    static void CoinTap(Upgrade& u) {
        // Goes past the Interactable check, so a test can deliver a coin tap while the price is
        // out of reach.
        for (auto& handler : u.btn->OnClickWithCoinMode) handler();
    }
};

struct ViewCase {
    const char* name;
    int balance;
    std::array<int, 3> levels;
    // The third label shows the coin rate, not the level: 1 plus 0.1 per level above 1, so level 3
    // reads x1.2 and level 11 reads x2.
    std::array<const char*, 3> labels;
    // The price is 20 at level 1 and 8 more per level: level 5 costs 20 + 4 * 8 = 52, level 11
    // costs 100.
    std::array<const char*, 3> prices;
    std::array<S, 3> states;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class LevelUpControlView : public LevelUpControlTest,
                           public ::testing::WithParamInterface<ViewCase> {};

TEST_P(LevelUpControlView, CreationShowsLabelPriceAndStateFromTheBalance) {
    const ViewCase& c = GetParam();
    Build(c.balance, c.levels);
    EXPECT_EQ(States(), c.states);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Upgrade& u = up[i];
        EXPECT_EQ(u.label->GetText(), c.labels[i]);
        EXPECT_EQ(u.price->GetText(), c.prices[i]);
        // Deactive blocks taps but keeps the coin panel up, as the next checks show.
        EXPECT_EQ(u.button->Interactable(), c.states[i] == S::Coin);
        EXPECT_TRUE(u.coinPanel->ActiveSelf());
        EXPECT_FALSE(u.adPanel->ActiveSelf());
    }
}

// A balance equal to the price is enough: 36 buys at 36, 35 does not. The case names become test
// names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, LevelUpControlView,
                         ::testing::Values(ViewCase{"FirstRun",
                                                    50,
                                                    {1, 1, 1},
                                                    {"SPEED 1", "FUEL 1", "COIN x1"},
                                                    {"20", "20", "20"},
                                                    {S::Coin, S::Coin, S::Coin}},
                                           ViewCase{"BalanceEqualToThePrice",
                                                    36,
                                                    {3, 2, 3},
                                                    {"SPEED 3", "FUEL 2", "COIN x1.2"},
                                                    {"36", "28", "36"},
                                                    {S::Coin, S::Coin, S::Coin}},
                                           ViewCase{"OneShortOfThePrice",
                                                    35,
                                                    {3, 5, 11},
                                                    {"SPEED 3", "FUEL 5", "COIN x2"},
                                                    {"36", "52", "100"},
                                                    {S::Deactive, S::Deactive, S::Deactive}},
                                           ViewCase{"Mixed",
                                                    30,
                                                    {2, 3, 1},
                                                    {"SPEED 2", "FUEL 3", "COIN x1"},
                                                    {"28", "36", "20"},
                                                    {S::Coin, S::Deactive, S::Coin}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelUpControlTest, CoinPurchasesSpendThePriceAndRaiseLevelAndPrice) {
    Build(50);
    Upgrade& spin = up[SPIN];
    // Balance 50, price 20 -> 30, level 2, price 28, still affordable.
    Click(SPIN);
    EXPECT_EQ(totalCoin->Value(), 30);
    EXPECT_EQ(spin.level->Level(), 2);
    EXPECT_EQ(spin.label->GetText(), "SPEED 2");
    EXPECT_EQ(spin.price->GetText(), "28");
    EXPECT_EQ(spin.mng->State(), S::Coin);
    ASSERT_EQ(spin.records.size(), 1u);
    // Records are held by base pointer; the concrete type tells a coin purchase from a rewarded
    // one.
    auto* bought = dynamic_cast<const LevelUpWithCoin*>(spin.records[0].get());
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(bought->Level, 2);
    EXPECT_EQ(bought->CoinNeeded, 20) << "the price before the purchase";

    // 30 -> 2, level 3, price 36: out of reach now, and the control takes no more taps.
    Click(SPIN);
    EXPECT_EQ(totalCoin->Value(), 2);
    EXPECT_EQ(spin.price->GetText(), "36");
    EXPECT_EQ(spin.mng->State(), S::Deactive);
    EXPECT_FALSE(spin.button->Interactable());
    // Lost on the disabled control: level 3 and two records remain.
    Click(SPIN);
    EXPECT_EQ(spin.level->Level(), 3);
    EXPECT_EQ(spin.records.size(), 2u);
    EXPECT_EQ(store.GetInt("TOTAL_COIN", -1), 2);
    EXPECT_EQ(store.GetInt("SPIN_LEVEL", -1), 3);

    // The others followed the balance: 2 is below their 20.
    EXPECT_EQ(up[FUEL].mng->State(), S::Deactive);
    EXPECT_EQ(up[COIN].mng->State(), S::Deactive);
    EXPECT_TRUE(up[FUEL].records.empty());
}

// A purchase is the price and the level together: a store that takes the first write and fails
// the second (a kill or a full disk between them) keeps neither, and announces nothing.
TEST_F(LevelUpControlTest, PurchaseWhoseSecondWriteFailsSavesNeither) {
    Build(50);
    Upgrade& spin = up[SPIN];
    // Armed after Build, whose creation writes would otherwise use up the one write allowed.
    store.FailWritesAfter(1);
    Click(SPIN);
    EXPECT_TRUE(store.Failed());
    // 50 and 1 are the values from before the tap; 30 with level 1 would be a price paid for
    // nothing.
    EXPECT_EQ(store.GetInt("TOTAL_COIN", -1), 50);
    EXPECT_EQ(store.GetInt("SPIN_LEVEL", -1), 1);
    EXPECT_TRUE(spin.records.empty());
}

TEST_F(LevelUpControlTest, CoinTapAfterTheBalanceFellAppliesNothing) {
    Build(10);
    Upgrade& spin = up[SPIN];
    // Drops what was recorded during Build, leaving just the states caused by the tap.
    spin.states.clear();
    // The handler checks the price itself: 10 is below 20, so it only assigns the state again.
    CoinTap(spin);
    EXPECT_EQ(totalCoin->Value(), 10);
    EXPECT_EQ(spin.level->Level(), 1);
    EXPECT_TRUE(spin.records.empty());
    EXPECT_EQ(spin.states, std::vector<S>{S::Deactive}) << "the state is assigned again";
}

TEST_F(LevelUpControlTest, AdOfferNeedsAReadyAdAndHoldsUntilThePriceIsAffordable) {
    Build(10);
    Upgrade& spin = up[SPIN];
    spin.states.clear();
    spin.mng->ActivateAdMode();
    EXPECT_EQ(spin.mng->State(), S::Deactive) << "no ad ready: nothing changes";
    EXPECT_TRUE(spin.states.empty());

    SetAdReady(true);
    // The state is raised before the view switches.
    spin.mng->OnStateChanged.push_back([&spin](S) { EXPECT_TRUE(spin.btn->IsCoinMode()); });
    spin.mng->ActivateAdMode();
    EXPECT_EQ(spin.mng->State(), S::Reward);
    EXPECT_EQ(spin.states, std::vector<S>{S::Reward});
    EXPECT_TRUE(spin.button->Interactable());
    EXPECT_FALSE(spin.coinPanel->ActiveSelf());
    EXPECT_TRUE(spin.adPanel->ActiveSelf());
    // Removed before the balance changes: on the way from Reward to Coin the view is still in ad
    // mode when the state is raised, and the check inside would fail. pop_back fits because the
    // handler was added last.
    spin.mng->OnStateChanged.pop_back();

    totalCoin->AddCoin(9); // 19, still below 20
    EXPECT_EQ(spin.mng->State(), S::Reward);
    EXPECT_TRUE(spin.adPanel->ActiveSelf());
    // The offer ends at 20 although the ad is still ready: an affordable price takes precedence.
    totalCoin->AddCoin(1); // 20
    EXPECT_EQ(spin.mng->State(), S::Coin);
    EXPECT_TRUE(spin.coinPanel->ActiveSelf());
    EXPECT_FALSE(spin.adPanel->ActiveSelf());

    // Assigning the state it already had is still raised.
    spin.states.clear();
    spin.mng->UpdateViewWithCoin();
    EXPECT_EQ(spin.states, std::vector<S>{S::Coin});
}

struct RewardCase {
    const char* name;
    bool readyAtTap; // false: the ad went away between the offer and the tap
    bool watched;    // the network reports the reward (else the ad is closed early)
    // 2 when the level-up was granted, 1 when not; the test also branches on it.
    int levelAfter;
};
void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

class LevelUpControlReward : public LevelUpControlTest,
                             public ::testing::WithParamInterface<RewardCase> {};

TEST_P(LevelUpControlReward, RewardedLevelUpLeavesTheBalanceAlone) {
    const RewardCase& c = GetParam();
    Build(10);
    Upgrade& spin = up[SPIN];
    SetAdReady(true);
    spin.mng->ActivateAdMode();
    ASSERT_EQ(spin.mng->State(), S::Reward);
    // Readiness changes only after the offer stands, which opens the gap between offer and tap.
    SetAdReady(c.readyAtTap);

    Click(SPIN);
    EXPECT_EQ(network.CallsOf("ShowRewardedAd").size(), c.readyAtTap ? 1u : 0u);
    if (c.readyAtTap) {
        EXPECT_EQ(spin.level->Level(), 1) << "nothing before the reward";
        if (c.watched) {
            WatchAdToTheEnd();
        } else {
            network.ReportRewardedHidden(REWARDED_ID);
            // Gives a wrongly delayed grant some frames to show up before the level is checked.
            Step(3);
        }
    }
    EXPECT_EQ(spin.level->Level(), c.levelAfter);
    EXPECT_EQ(totalCoin->Value(), 10);
    if (c.levelAfter == 1) {
        EXPECT_TRUE(spin.records.empty());
        EXPECT_EQ(spin.mng->State(), S::Reward) << "the offer stays";
        return;
    }
    ASSERT_EQ(spin.records.size(), 1u);
    EXPECT_NE(dynamic_cast<const LevelUpWithReward*>(spin.records[0].get()), nullptr);
    EXPECT_EQ(spin.records[0]->Level, 2);
    EXPECT_EQ(spin.price->GetText(), "28");
    // 10 is below the new price of 28, so the button leaves ad mode for Deactive.
    EXPECT_EQ(spin.mng->State(), S::Deactive) << "re-evaluated from the balance";
    EXPECT_TRUE(spin.coinPanel->ActiveSelf());
}

// AdGoneAtTheTap grants the level without showing an ad, so its `watched` is never read.
INSTANTIATE_TEST_SUITE_P(Cases, LevelUpControlReward,
                         ::testing::Values(RewardCase{"Watched", true, true, 2},
                                           RewardCase{"ClosedEarly", true, false, 1},
                                           RewardCase{"AdGoneAtTheTap", false, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
