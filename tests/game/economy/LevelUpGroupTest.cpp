// The upgrade group: ad offers on every button out of reach while no rewarded level-up has been
// taken in the visit, every button re-evaluated after each level-up, a haptic impact per
// level-up, and a whole visit through taps.
#include "tests/game/economy/LevelUpFixture.h"

namespace {

using S = ButtonState;
using States3 = std::array<S, 3>;

class LevelUpGroupTest : public LevelUpScene {};

struct ActivateCase {
    const char* name;
    int balance;
    std::array<int, 3> levels; // prices 20, 28, 36 at levels 1, 2, 3
    bool adReady;
    States3 states;
};
void PrintTo(const ActivateCase& c, std::ostream* os) { *os << c.name; }

class LevelUpGroupActivate : public LevelUpGroupTest,
                             public ::testing::WithParamInterface<ActivateCase> {};

TEST_P(LevelUpGroupActivate, OffersTheAdOnEveryButtonOutOfReach) {
    const ActivateCase& c = GetParam();
    Build(c.balance, c.levels);
    panel->SetActive(false);
    SetAdReady(c.adReady);
    group->Activate();
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(States(), c.states);
    for (const Upgrade& u : up) EXPECT_EQ(u.adPanel->ActiveSelf(), u.mng->IsReward());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelUpGroupActivate,
    ::testing::Values(
        ActivateCase{"NothingAffordable", 0, {1, 1, 1}, true, {S::Reward, S::Reward, S::Reward}},
        ActivateCase{"NoAdReady", 0, {1, 1, 1}, false, {S::Deactive, S::Deactive, S::Deactive}},
        ActivateCase{"SomeAffordable", 28, {1, 2, 3}, true, {S::Coin, S::Coin, S::Reward}},
        ActivateCase{"AllAffordable", 99, {1, 2, 3}, true, {S::Coin, S::Coin, S::Coin}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelUpGroupTest, OneRewardedLevelUpPerVisitAcrossButtonsAndVisits) {
    Build(0);
    SetAdReady(true);
    group->Activate();
    ASSERT_EQ(States(), (States3{S::Reward, S::Reward, S::Reward}));

    Click(FUEL);
    SetAdReady(true); // the network has the next ad loaded by the time the first one ends
    WatchAdToTheEnd();
    EXPECT_EQ(up[FUEL].level->Level(), 2);
    EXPECT_EQ(States(), (States3{S::Deactive, S::Deactive, S::Deactive}))
        << "no more offers in this visit, though an ad is ready";

    // Later re-evaluations in the same visit keep to the rule.
    totalCoin->AddCoin(5);
    EXPECT_EQ(States(), (States3{S::Deactive, S::Deactive, S::Deactive}));
    up[SPIN].mng->ActivateAdMode(); // asked directly, the control still offers
    EXPECT_EQ(up[SPIN].mng->State(), S::Reward);

    // The next play's visit allows offers again.
    group->Deactivate();
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(up[SPIN].mng->State(), S::Reward) << "hiding changes nothing else";
    group->Activate();
    EXPECT_EQ(States(), (States3{S::Reward, S::Reward, S::Reward}));
    EXPECT_EQ(up[FUEL].price->GetText(), "28");
    // and keeps allowing them at the re-evaluations of the new visit: 5 + 15 buys spin.
    totalCoin->AddCoin(15);
    Click(SPIN);
    EXPECT_EQ(totalCoin->Value(), 0);
    EXPECT_EQ(States(), (States3{S::Reward, S::Reward, S::Reward}));
}

struct PurchaseCase {
    const char* name;
    bool adReady;
    States3 after; // balance 40 -> 20 -> 0
};
void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.name; }

class LevelUpGroupPurchase : public LevelUpGroupTest,
                             public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(LevelUpGroupPurchase, PurchaseReEvaluatesEveryButton) {
    const PurchaseCase& c = GetParam();
    Build(40);
    SetAdReady(c.adReady);
    group->Activate();
    ASSERT_EQ(States(), (States3{S::Coin, S::Coin, S::Coin}));
    Click(SPIN); // 40 -> 20: spin's price 28 is out of reach, the others' 20 not
    EXPECT_EQ(up[SPIN].mng->State(), c.after[SPIN]);
    EXPECT_EQ(up[FUEL].mng->State(), S::Coin);
    Click(COIN); // 20 -> 0: fuel was affordable only before this purchase
    EXPECT_EQ(States(), c.after);
    EXPECT_EQ(totalCoin->Value(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelUpGroupPurchase,
    ::testing::Values(PurchaseCase{"AdReady", true, {S::Reward, S::Reward, S::Reward}},
                      PurchaseCase{"NoAd", false, {S::Deactive, S::Deactive, S::Deactive}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelUpGroupTest, OffersAppearOnlyAtReEvaluation) {
    Build(0);
    group->Activate();
    SetAdReady(true); // finished loading after the visit began
    Step(10);
    EXPECT_EQ(States(), (States3{S::Deactive, S::Deactive, S::Deactive}));
    totalCoin->AddCoin(1); // any change of balance re-evaluates
    EXPECT_EQ(States(), (States3{S::Reward, S::Reward, S::Reward}));
}

TEST_F(LevelUpGroupTest, EachLevelUpGivesOneHapticImpact) {
    Build(20);
    SetAdReady(true);
    group->Activate();
    Click(SPIN); // coins
    EXPECT_EQ(haptics.impacts, std::vector<HapticImpact>{HapticImpact::Light});
    ASSERT_EQ(up[FUEL].mng->State(), S::Reward);
    Click(FUEL);
    EXPECT_EQ(haptics.impacts.size(), 1u) << "not at the tap on the offer";
    WatchAdToTheEnd();
    EXPECT_EQ(haptics.impacts.size(), 2u);
}

TEST_F(LevelUpGroupTest, WithoutTheHapticsSwitchTheLevelUpGoesOn) {
    withHaptics = false;
    Build(20);
    group->Activate();
    log.Clear();
    Click(SPIN);
    EXPECT_EQ(up[SPIN].level->Level(), 2);
    EXPECT_TRUE(haptics.impacts.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "HapticActiveManageris nothing"));
    EXPECT_EQ(States(), (States3{S::Deactive, S::Deactive, S::Deactive}));
}

TEST_F(LevelUpGroupTest, AVisitThroughTaps) {
    Build(20);
    SetAdReady(true);
    group->Activate();
    ASSERT_EQ(States(), (States3{S::Coin, S::Coin, S::Coin}));

    Tap(SPIN); // buys: 20 -> 0; the other two turn to offers
    EXPECT_EQ(up[SPIN].level->Level(), 2);
    EXPECT_EQ(totalCoin->Value(), 0);
    EXPECT_EQ(States(), (States3{S::Reward, S::Reward, S::Reward}));

    Tap(COIN); // plays the ad
    EXPECT_EQ(network.CallsOf("ShowRewardedAd").size(), 1u);
    WatchAdToTheEnd();
    EXPECT_EQ(up[COIN].level->Level(), 2);
    EXPECT_EQ(up[COIN].label->GetText(), "COIN x1.1");
    EXPECT_EQ(totalCoin->Value(), 0);
    EXPECT_EQ(States(), (States3{S::Deactive, S::Deactive, S::Deactive}));

    Tap(FUEL); // inactive: the tap goes nowhere
    EXPECT_EQ(up[FUEL].level->Level(), 1);
    EXPECT_EQ(network.CallsOf("ShowRewardedAd").size(), 1u);
    EXPECT_EQ(haptics.impacts.size(), 2u);
}

} // namespace
