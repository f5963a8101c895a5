// The touches a full-screen ad takes: only a tap begun on the close button closes one, an
// interstitial only once its countdown is over, a rewarded one at any time; a touch begun on an
// ad never reaches the play field, even after the ad has gone. The banner's strip covers none of
// the game's controls.
#include "app/AdOverlayView.h"

#include "app/Session.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/ui/UI.h"
#include "engine/ui/UITypes.h"
#include "game/economy/LevelUpBtn.h"
#include "game/economy/LevelUpGroupManager.h"
#include "game/economy/LevelUpManager.h"
#include "game/gameflow/GameSequencer.h"
#include "platform/ads/LocalAdNetwork.h"
#include "tests/support/SceneTest.h"

#include <algorithm>
#include <atomic>
#include <sstream>

namespace {
void RunUntil(LocalAdNetwork& n, double until) {
    for (double t = n.Now(); t < until;) n.AdvanceTo(t = std::min(until, t + 1.0 / 60));
}

// A stepped network with a full-screen ad of the given kind on screen.
void ShowAd(LocalAdNetwork& n, bool rewarded) {
    n.InitializeSdk();
    RunUntil(n, n.Now() + 1);
    for (int tries = 0; tries < 20; ++tries) {
        rewarded ? n.LoadRewardedAd("ad") : n.LoadInterstitial("ad");
        RunUntil(n, n.Now() + 2.1);
        if (rewarded ? n.IsRewardedAdReady("ad") : n.IsInterstitialReady("ad")) break;
    }
    rewarded ? n.ShowRewardedAd("ad") : n.ShowInterstitial("ad");
    RunUntil(n, n.Now() + 0.1);
}
} // namespace

class AdOverlayViewTest : public SceneTest {
protected:
    AdOverlayViewTest() { AdOverlayView::InstallTouches(engine, input, network); }

    // A tap at `p`: down in the next frame, up in the one after.
    void TapAt(Vec2 p) {
        finger.Press(p.x, p.y);
        Step();
        finger.Release();
        Step();
    }
    Vec2 CloseCentre() const {
        return AdOverlayView::CloseButton(engine.GetScreen().Width(), engine.GetScreen().Height())
            .Center();
    }

    Input& input = Input::Install(engine);
    ScriptedTouchSource& finger = input.EmplaceSource<ScriptedTouchSource>(engine);
    LocalAdNetwork network{{.steppedClock = true}};
};

TEST_F(AdOverlayViewTest, RewardedAdClosesOnTheCloseButtonOnly) {
    ShowAd(network, true);
    ASSERT_EQ(network.Snapshot().overlay.kind, AdOverlayKind::Rewarded);
    TapAt({engine.GetScreen().Width() * 0.5f, engine.GetScreen().Height() * 0.5f});
    RunUntil(network, network.Now() + 0.1);
    EXPECT_EQ(network.Snapshot().overlay.kind, AdOverlayKind::Rewarded);
    TapAt(CloseCentre());
    RunUntil(network, network.Now() + 0.1);
    EXPECT_EQ(network.Snapshot().overlay.kind, AdOverlayKind::None);
}

TEST_F(AdOverlayViewTest, InterstitialWaitsForItsCountdownBeforeItCanClose) {
    ShowAd(network, false);
    ASSERT_EQ(network.Snapshot().overlay.kind, AdOverlayKind::Interstitial);
    TapAt(CloseCentre());
    RunUntil(network, network.Now() + 0.1);
    EXPECT_EQ(network.Snapshot().overlay.kind, AdOverlayKind::Interstitial);
    RunUntil(network, network.Now() + 5.5);
    ASSERT_TRUE(network.Snapshot().overlay.closeButtonShown);
    TapAt(CloseCentre());
    RunUntil(network, network.Now() + 0.1);
    EXPECT_EQ(network.Snapshot().overlay.kind, AdOverlayKind::None);
}

TEST_F(AdOverlayViewTest, ACloseTapClosesInItsFrameAndNeverReachesThePlayField) {
    ShowAd(network, true);
    std::atomic<int> hidden = 0;
    AdConnection c = network.OnRewardedAdHiddenEvent.Subscribe([&](auto&) { ++hidden; });
    const Vec2 close = CloseCentre();
    finger.Press(close.x, close.y);
    Step();
    // Closed at the input step, its event out before the next frame, as a countdown's are.
    EXPECT_EQ(network.Snapshot().overlay.kind, AdOverlayKind::None);
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(Input::Find(engine)->IsPointerOverUI(0))
        << "the ad's touch, though the ad has gone";
    finger.Release();
    Step();
    EXPECT_TRUE(Input::Find(engine)->IsPointerOverUI(0)) << "and so is its lift";
    // The next touch is the game's again.
    finger.Press(close.x, close.y);
    Step();
    EXPECT_FALSE(Input::Find(engine)->IsPointerOverUI(0));
}

TEST(AdOverlayView, CloseButtonSitsInsideTheTopRightCorner) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{1280, 720}}) {
        Rect r = AdOverlayView::CloseButton(w, h);
        EXPECT_GT(r.x, w * 0.5f);
        EXPECT_GT(r.y, h * 0.5f);
        EXPECT_LE(r.XMax(), w);
        EXPECT_LE(r.YMax(), h);
    }
}

// The banner arrives a few seconds into the upgrade screen; the layout keeps its strip clear
// from the start, so each upgrade button stays whole on screen and above it, on any screen.
TEST(AdOverlayView, UpgradeButtonsStayWhollyAboveTheBannerOnEveryScreen) {
    for (auto [w, h] :
         {std::pair{540, 960}, std::pair{400, 700}, std::pair{1080, 1920}, std::pair{1280, 720}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        MemoryPrefsStore store;
        Engine engine;
        Prefs::Install(engine, store);
        engine.GetScreen().SetSize(w, h);
        std::ostringstream out;
        PlaySession session(engine, out);
        engine.GetScene().LoadSceneNow("GameScene");
        for (int i = 0; i < 3; ++i) session.RunFrame();
        auto* sequencer = engine.GetScene().FindFirstActive<GameSequencer>();
        ASSERT_NE(sequencer, nullptr);
        const Rect banner = AdOverlayView::BannerStrip(w, h, LocalAdNetworkSettings{}.bannerHeight);
        const auto& managers = sequencer->GamePlayerInstance()->_levelUpGroup->_levelUpMngs;
        ASSERT_EQ(managers.size(), 3u);
        for (const Ref<LevelUpManager>& m : managers) {
            std::optional<Rect> r = UI::ScreenRect(m->_levelUpBtn->_button->GetObject());
            ASSERT_TRUE(r);
            EXPECT_GE(r->y, banner.YMax());
            EXPECT_GE(r->x, 0);
            EXPECT_LE(r->XMax(), w);
            EXPECT_LE(r->YMax(), h);
        }
    }
}
