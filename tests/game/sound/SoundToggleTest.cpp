// The sound switch on the upgrade screen: where it sits on any screen, that it goes with the
// upgrade panel, and that its setting is read back from the store.
#include "game/sound/SoundToggle.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "game/economy/LevelUpBtn.h"
#include "game/economy/LevelUpGroupManager.h"
#include "game/economy/LevelUpManager.h"
#include "game/gameflow/GamePlayer.h"
#include "game/gameflow/GameSequencer.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/Scenes.h"
#include "game/views/TotalCoinText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The comparisons are strict, so rectangles that only share an edge do not overlap: spans 0 to 10
// and 10 to 20 are clear of each other.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.XMax() && b.x < a.XMax() && a.y < b.YMax() && b.y < a.YMax();
}

// The game scene on its first frames, on the current screen.
struct Game {
    // The order matters: the prefs are installed in the initialiser list and the screen size is
    // set before the scene loads, so the scene's first frames already see the saved switch and the
    // final size.
    explicit Game(MemoryPrefsStore& store, int width = Screen::DEFAULT_WIDTH,
                  int height = Screen::DEFAULT_HEIGHT)
        : prefs(engine, store) {
        engine.GetScreen().SetSize(width, height);
        Input::Install(engine).EmplaceSource<ScriptedTouchSource>(engine);
        UISystem::Install(engine);
        RegisterScenes(engine.GetScene());
        engine.GetScene().LoadSceneNow(GAME_SCENE_NAME);
        engine.RunFrames(3);
    }
    SoundToggle& Toggle() { return *engine.GetScene().FindFirstActive<SoundToggle>(); }
    GamePlayer& Player() {
        return *engine.GetScene().FindFirstActive<GameSequencer>()->GamePlayerInstance();
    }
    // Must stay ahead of the prefs scope, which is constructed from it and destroyed before it.
    Engine engine;
    Prefs::Scope prefs;
};

TEST(SoundToggle, SitsInTheTopLeftClearOfTheUpgradeButtonsAndTheCounter) {
    // Three portrait sizes and one landscape, each with a fresh store and game.
    for (auto [w, h] :
         {std::pair{540, 960}, std::pair{400, 700}, std::pair{1080, 1920}, std::pair{1280, 720}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        MemoryPrefsStore store;
        Game game(store, w, h);
        SoundToggle& toggle = game.Toggle();
        ASSERT_TRUE(toggle._button);
        ASSERT_TRUE(UI::IsVisible(toggle._button->GetObject())) << "up on the upgrade screen";
        const std::optional<Rect> r = UI::ScreenRect(toggle._button->GetObject());
        ASSERT_TRUE(r);
        EXPECT_GE(r->x, 0);
        EXPECT_LE(r->XMax(), w);
        EXPECT_LE(r->YMax(), h);
        // Both checks use the edge nearest the origin, with y growing upwards. On 540 by 960 the
        // switch must start left of 270 and have its bottom edge above 480.
        EXPECT_LT(r->x, w * 0.5f) << "the left";
        EXPECT_GT(r->y, h * 0.5f) << "the top";
        // The upgrade buttons stand above the banner's strip; the switch is higher still.
        float buttonsBottom = static_cast<float>(h);
        // Finds the lowest bottom edge among the buttons. The search starts at the screen height,
        // so with no buttons at all the check after the loop would fail rather than pass
        // unnoticed.
        for (const Ref<LevelUpManager>& m : game.Player()._levelUpGroup->_levelUpMngs) {
            const Rect b = *UI::ScreenRect(m->_levelUpBtn->_button->GetObject());
            EXPECT_FALSE(Overlap(*r, b));
            buttonsBottom = std::min(buttonsBottom, b.y);
        }
        EXPECT_GT(r->y, buttonsBottom);
        EXPECT_FALSE(Overlap(*r, *UI::ScreenRect(game.Player()._totalCoinText->GetObject())));

        // Gone with the panel once the play starts.
        game.Player()._levelUpGroup->Deactivate();
        // The switch follows the panel's state during a frame, so one has to run before it is
        // looked at.
        game.engine.RunFrames(1);
        EXPECT_FALSE(UI::IsVisible(toggle._button->GetObject()));
    }
}

TEST(SoundToggle, ASavedOffStaysOffAndAnOddValueCountsAsOn) {
    for (auto [saved, on] : {std::pair{0, false}, std::pair{1, true}, std::pair{7, true}}) {
        MemoryPrefsStore store;
        store.SetInt(SoundToggle::SOUND_KEY, saved);
        Game game(store);
        SoundToggle& toggle = game.Toggle();
        EXPECT_EQ(toggle.IsOn(), on) << saved;
        // Flipping the setting must write a plain 0 or 1: a saved 7 reads as on, is switched off
        // and becomes 0, while a saved 0 becomes 1.
        toggle.SetOn(!on);
        EXPECT_EQ(store.GetInt(SoundToggle::SOUND_KEY), on ? 0 : 1);
    }
}

} // namespace
