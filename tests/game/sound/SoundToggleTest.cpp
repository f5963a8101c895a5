// The sound switch on the upgrade screen: where it sits on any screen, that it goes with the
// upgrade panel, and that its setting is read back from the store.
#include "game/sound/SoundToggle.h"
#include "app/AdOverlayView.h"
#include "app/Session.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/ui/UI.h"
#include "game/economy/LevelUpBtn.h"
#include "game/economy/LevelUpGroupManager.h"
#include "game/economy/LevelUpManager.h"
#include "game/gameflow/GamePlayer.h"
#include "game/gameflow/GameSequencer.h"
#include "game/views/TotalCoinText.h"
#include "platform/ads/LocalAdNetwork.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.XMax() && b.x < a.XMax() && a.y < b.YMax() && b.y < a.YMax();
}

TEST(SoundToggle, SitsInACornerClearOfTheUpgradeButtonsTheCounterAndTheBanner) {
    for (auto [w, h] :
         {std::pair{540, 960}, std::pair{400, 700}, std::pair{1080, 1920}, std::pair{1280, 720}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Screen::SetSize(w, h);
        MemoryPrefsStore store;
        Prefs::Scope prefs(store);
        Engine engine;
        std::ostringstream out;
        PlaySession session(engine, out);
        engine.GetScene().LoadSceneNow("GameScene");
        for (int i = 0; i < 3; ++i) session.RunFrame();
        auto* toggle = engine.GetScene().FindFirstActive<SoundToggle>();
        ASSERT_TRUE(toggle && toggle->_button);
        ASSERT_TRUE(UI::IsVisible(toggle->_button->GetObject())) << "up on the upgrade screen";
        const std::optional<Rect> r = UI::ScreenRect(toggle->_button->GetObject());
        ASSERT_TRUE(r);
        EXPECT_GE(r->x, 0);
        EXPECT_LE(r->XMax(), w);
        EXPECT_LE(r->YMax(), h);
        EXPECT_LT(r->x, w * 0.5f) << "the left";
        EXPECT_GT(r->y, h * 0.5f) << "the top";
        const Rect banner = AdOverlayView::BannerStrip(w, h, LocalAdNetworkSettings{}.bannerHeight);
        EXPECT_FALSE(Overlap(*r, banner));
        GamePlayer& player =
            *engine.GetScene().FindFirstActive<GameSequencer>()->GamePlayerInstance();
        for (const Ref<LevelUpManager>& m : player._levelUpGroup->_levelUpMngs)
            EXPECT_FALSE(Overlap(*r, *UI::ScreenRect(m->_levelUpBtn->_button->GetObject())));
        EXPECT_FALSE(Overlap(*r, *UI::ScreenRect(player._totalCoinText->GetObject())));

        // Gone with the panel once the play starts.
        player._levelUpGroup->Deactivate();
        session.RunFrame();
        EXPECT_FALSE(UI::IsVisible(toggle->_button->GetObject()));
    }
    Screen::SetSize(Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT);
}

TEST(SoundToggle, ASavedOffStaysOffAndAnOddValueCountsAsOn) {
    for (auto [saved, on] : {std::pair{0, false}, std::pair{1, true}, std::pair{7, true}}) {
        MemoryPrefsStore store;
        store.SetInt(SoundToggle::SOUND_KEY, saved);
        Prefs::Scope prefs(store);
        Engine engine;
        std::ostringstream out;
        PlaySession session(engine, out);
        engine.GetScene().LoadSceneNow("GameScene");
        session.RunFrame();
        auto* toggle = engine.GetScene().FindFirstActive<SoundToggle>();
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->IsOn(), on) << saved;
        toggle->SetOn(!on);
        EXPECT_EQ(store.GetInt(SoundToggle::SOUND_KEY), on ? 0 : 1);
    }
}

} // namespace
