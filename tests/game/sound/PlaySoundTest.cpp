// A scripted play of the real game scene, its sound rendered offline frame by frame through the
// mixer, and checked as a listener would: nothing before the first drag, the engine climbing in
// pitch as the thrower spins up, a hit within a frame of each break the log reports, nothing
// while a full-screen ad is up, and nothing once the player's switch is off.
#include "tests/game/sound/SoundSceneFixture.h"

#include "game/ads/InterstitialTimeKeeper.h"
#include "game/ads/MediationManager.h"
#include "game/sound/SoundToggle.h"
#include "game/views/ResultView.h"

namespace {
using PlaySoundTest = SoundSceneTest;

TEST_F(PlaySoundTest, AScriptedPlaySoundsAsItPlays) {
    // Before the first drag: the upgrade screen of a fresh save is silent.
    Step(30);
    EXPECT_EQ(Peak(Frames(first, Now() + 1)), 0.0f) << "silence before the first drag";

    // The spin-up: the engine's pitch (its crossing rate) and loudness climb with the speed.
    const uint64_t spinStart = Now() + 1;
    Drag(220);
    const uint64_t spinEnd = Now() + 1;
    const auto early = Frames(spinStart + 5, spinStart + 25);
    const auto late = Frames(spinEnd - 20, spinEnd);
    EXPECT_GT(Crossings(late), 2.0f * Crossings(early)) << "pitch rises with the spin";
    EXPECT_GT(Rms(late, 0, late.size()), 1.5f * Rms(early, 0, early.size()));

    // The flight, unboosted, to its end; each break the log reports is heard at once.
    Lift();
    ASSERT_TRUE(StepUntil([&] { return Thrown(); }, 600));
    for (int i = 0; i < 6000 && !Player().GetObject().IsDestroyed(); ++i) {
        StepWatching();
        if (Sequencer()._resultView->GetObject().ActiveSelf()) break;
    }
    ASSERT_FALSE(breakFrames.empty()) << "the play broke props";
    for (uint64_t f : breakFrames) {
        SCOPED_TRACE(f);
        // 2.5 ms windows over the break's frame and the next, against the 50 ms before it.
        const auto s = Frames(f - 3, f + 2);
        const size_t base =
            (device->FrameStart(f - first + 1) - device->FrameStart(f - 3 - first + 1)) * 2;
        const float before = Rms(s, 0, base);
        float loudest = 0;
        for (size_t w = base; w + 240 <= s.size(); w += 240)
            loudest = std::max(loudest, Rms(s, w, w + 240));
        EXPECT_GT(loudest, 2.0f * before + 0.02f) << "a hit within a frame of the break";
    }

    // The next play comes after an interstitial once the pacing wait is over.
    ASSERT_TRUE(
        StepUntil([&] { return !InterstitialTimeKeeper::Instance(scene())->IsWaiting(); }, 4000));
    Sequencer()._resultView->NextButton()->Click();
    Step();
    ASSERT_TRUE(MediationManager::Instance(scene())->IsShowingVideoAd());
    const uint64_t adFrom = Now() + 3; // the tap's click (35 ms) may still ring out
    Step(90);
    EXPECT_EQ(Peak(Frames(adFrom, Now() + 1)), 0.0f) << "silence while the ad is up";
    ads.ReportInterstitialHidden(INTERSTITIAL);
    Step(2);
    ASSERT_FALSE(MediationManager::Instance(scene())->IsShowingVideoAd());

    // The switch off: the spin that follows is silent, and the choice is saved.
    SoundToggle* toggle = scene().FindFirstActive<SoundToggle>();
    ASSERT_TRUE(toggle && toggle->_button && UI::IsVisible(toggle->_button->GetObject()));
    Tap(*toggle->_button);
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(store.GetInt(SoundToggle::SOUND_KEY, 1), 0);
    const uint64_t offFrom = Now() + 1;
    Drag(120);
    Lift();
    Step(60);
    EXPECT_EQ(Peak(Frames(offFrom, Now() + 1)), 0.0f) << "nothing once the switch is off";
}

} // namespace
