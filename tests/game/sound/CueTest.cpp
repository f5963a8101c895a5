// Cues of the real game scene heard through the offline mixer: the flight's buzz living as long
// as the tank, and a tap on an upgrade the player cannot buy refused with its buzz.
#include "tests/game/sound/SoundSceneFixture.h"

#include "engine/ui/Button.h"
#include "game/economy/LevelUpBtn.h"
#include "game/economy/LevelUpGroupManager.h"
#include "game/economy/LevelUpManager.h"
#include "game/sound/GameSounds.h"

namespace {
using CueTest = SoundSceneTest;

TEST_F(CueTest, TheBuzzFliesWithTheSawAndDiesWithTheTank) {
    GameSounds* sounds = scene().FindFirstActive<GameSounds>();
    ASSERT_NE(sounds, nullptr);
    Drag(220);
    EXPECT_NE(sounds->EngineVoice(), 0u) << "the engine runs while it spins";
    Lift();
    ASSERT_TRUE(StepUntil([&] { return Thrown(); }, 600));
    Step();
    EXPECT_EQ(sounds->EngineVoice(), 0u) << "the rev takes over at the release";
    EXPECT_NE(sounds->BuzzVoice(), 0u);
    Step(80); // past the slow motion
    // Held down, the boost burns the tank dry; the buzz goes with the last of it.
    finger.Press(270, 300);
    const uint64_t boostFrom = Now() + 10;
    Step(40);
    const auto boosting = Frames(boostFrom, Now() + 1);
    ThrowedObject& weapon = *TheThrower().WeaponInstance();
    ASSERT_TRUE(StepUntil([&] { return weapon.CurrentFuel() <= 0 && !weapon.IsBoosting(); }, 2000));
    EXPECT_NE(sounds->BuzzVoice(), 0u) << "alive to the last drop";
    Step();
    EXPECT_EQ(sounds->BuzzVoice(), 0u) << "gone with the tank";
    finger.Release();
    Step();
    const uint64_t from = Now() + 40; // its half-second fade, then the flight's own sounds only
    Step(60);
    const auto after = Frames(from, Now() + 1);
    EXPECT_LT(Rms(after, 0, after.size()), 0.5f * Rms(boosting, 0, boosting.size()));
}

TEST_F(CueTest, ATapOnAnUpgradeOutOfReachIsRefusedAloud) {
    Step(10);
    const uint64_t quietFrom = Now() + 1;
    LevelUpManager& spin = *Player()._levelUpGroup->_levelUpMngs[0];
    Button& button = *spin._levelUpBtn->_button;
    ASSERT_FALSE(button.Interactable()) << "a fresh save cannot buy";
    EXPECT_EQ(Peak(Frames(quietFrom, Now() + 1)), 0.0f);
    Tap(button);
    const uint64_t tapped = Now();
    Step(10);
    const auto heard = Frames(tapped, Now() + 1);
    EXPECT_GT(Peak(heard), 0.2f) << "the denied buzz";
}

} // namespace
