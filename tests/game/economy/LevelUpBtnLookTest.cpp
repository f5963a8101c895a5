// The upgrade button's feel on top of its rules: a tap right after its mode changed is ignored,
// a refused tap shakes it and tells the coins missing, and the ad offer wears its own colour.
#include "tests/game/economy/LevelUpFixture.h"

#include "engine/ui/CanvasGroup.h"

namespace {

using S = ButtonState;

class LevelUpBtnLookTest : public LevelUpScene {
protected:
    // The tag over the button and the face colour, as the game scene gives them.
    void AddLook(int i) {
        Upgrade& u = up[size_t(i)];
        SceneObject& o = u.button->GetObject();
        SceneObject& tag = Spawn("MissingTag", {}, &o.GetTransform());
        tag.AddComponent<UIRect>();
        tag.AddComponent<CanvasGroup>();
        u.btn->_missingTag = tag;
        u.btn->_missingText = tag.AddComponent<Text>();
        u.btn->_totalCoin = totalCoin;
        u.btn->_face = o.GetComponent<Image>();
        tag.SetActive(false);
    }
    // Frames for `seconds` of real time.
    void Wait(double seconds) { Step(static_cast<int>(seconds * 60 + 0.5)); }
    int Calls() { return static_cast<int>(network.CallsOf("ShowRewardedAd").size()); }
};

TEST_F(LevelUpBtnLookTest, ATapRightAfterTheModeChangedIsIgnored) {
    Build(20);
    SetAdReady(true);
    group->Activate();
    ASSERT_EQ(States(), (std::array{S::Coin, S::Coin, S::Coin}));
    QuickTap(SPIN); // 20 -> 0: every button turns into an ad offer
    ASSERT_EQ(States(), (std::array{S::Reward, S::Reward, S::Reward}));
    QuickTap(FUEL); // the next tap of a quick series
    EXPECT_EQ(Calls(), 0) << "no ad opened by accident";
    EXPECT_EQ(up[FUEL].level->Level(), 1);
    EXPECT_TRUE(up[FUEL].btn->IgnoresTaps());
    Wait(LevelUpBtn::KIND_CHANGE_GUARD);
    EXPECT_FALSE(up[FUEL].btn->IgnoresTaps());
    QuickTap(FUEL);
    EXPECT_EQ(Calls(), 1) << "a tap once the offer has stood";
}

TEST_F(LevelUpBtnLookTest, QuickPurchasesThatKeepTheModeAllCount) {
    Build(1000);
    group->Activate();
    for (int i = 0; i < 3; ++i) QuickTap(SPIN);
    EXPECT_EQ(up[SPIN].level->Level(), 4);
}

// Made affordable while the panel is hidden (coins banked on the result screen): the panel
// coming up is no change a tap could run into.
TEST_F(LevelUpBtnLookTest, AChangeWhileHiddenLetsTheFirstTapCount) {
    Build(0);
    group->Activate();
    ASSERT_EQ(up[SPIN].mng->State(), S::Deactive);
    group->Deactivate();
    Wait(1);                // the play
    totalCoin->AddCoin(50); // banked while the panel is hidden
    group->Activate();
    ASSERT_EQ(up[SPIN].mng->State(), S::Coin);
    QuickTap(SPIN);
    EXPECT_EQ(up[SPIN].level->Level(), 2);
}

TEST_F(LevelUpBtnLookTest, ARefusedTapShakesTheButtonAndShowsTheCoinsMissing) {
    Build(5);
    group->Activate();
    AddLook(SPIN);
    ASSERT_EQ(up[SPIN].mng->State(), S::Deactive);
    SceneObject& button = up[SPIN].button->GetObject();
    const Rect rest = *UI::ScreenRect(button);
    int denied = 0;
    up[SPIN].button->OnDenied().Subscribe([&] { ++denied; }).AddTo(button);

    QuickTap(SPIN);
    EXPECT_EQ(denied, 1) << "the refusal is still heard";
    SceneObject& tag = *up[SPIN].btn->_missingTag;
    EXPECT_TRUE(tag.ActiveInHierarchy());
    EXPECT_EQ(up[SPIN].btn->_missingText->GetText(), "NEED <sprite=\"coins\" index=0>15");
    float furthest = 0;
    for (int f = 0; f < 30; ++f) {
        Step();
        furthest = std::max(furthest, std::fabs(UI::ScreenRect(button)->x - rest.x));
        EXPECT_EQ(UI::ScreenRect(button)->y, rest.y) << "side to side only";
    }
    EXPECT_GT(furthest, 3.0f);
    EXPECT_EQ(*UI::ScreenRect(button), rest) << "back at rest once the shake is over";
    EXPECT_EQ(up[SPIN].level->Level(), 1);
    EXPECT_EQ(totalCoin->Value(), 5);
    Wait(LevelUpBtn::MISSING_SECONDS);
    EXPECT_FALSE(tag.ActiveInHierarchy());

    // The panel hidden halfway through a shake comes back with the button at rest.
    QuickTap(SPIN);
    Step(3);
    group->Deactivate();
    Wait(1);
    group->Activate();
    Step();
    EXPECT_EQ(*UI::ScreenRect(button), rest);
}

TEST_F(LevelUpBtnLookTest, TheAdOfferWearsItsOwnColour) {
    Build(0);
    AddLook(FUEL);
    LevelUpBtn& btn = *up[FUEL].btn;
    const Image& face = *btn._face;
    SetAdReady(true);
    group->Activate();
    ASSERT_EQ(up[FUEL].mng->State(), S::Reward);
    EXPECT_EQ(face.Color(), btn._adColor);
    totalCoin->AddCoin(100);
    ASSERT_EQ(up[FUEL].mng->State(), S::Coin);
    EXPECT_EQ(face.Color(), btn._coinColor);
}

} // namespace
