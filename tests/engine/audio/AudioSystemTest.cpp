/*
 * Runs the sound service inside an Engine and judges it by the samples an offline device has
 * rendered. Attach hands the service a device and keeps a plain pointer to read from, Run advances
 * the engine and counts its frames, and Last measures peak and frequency over the newest of them.
 * Attach therefore has to come before Last, and frames have to go through Run.
 */
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OfflineAudioDevice.h"
#include "engine/audio/Synth.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The sound service inside an engine, its device rendering each frame offline: the engine's
// pause notice and the game's time scale reach the mixer, and without a device or while muted
// nothing starts.
class AudioSystemTest : public ::testing::Test {
protected:
    AudioSystemTest() {
        auto bank = std::make_shared<ClipBank>();
        std::vector<float> s(48000);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = 0.5f * std::sin(2 * Synth::PI * 1000 * static_cast<float>(i) / Synth::SR);
        sine = bank->Add("sine", s);
        audio = &engine.AddSystem<AudioSystem>(engine.GetTime(), bank);
    }
    void Attach() {
        audio->AttachDevice([this](Mixer& m) {
            auto d = std::make_unique<OfflineAudioDevice>(m);
            device = d.get();
            return d;
        });
    }
    // Peak and crossing rate of one channel over the last `frames` game frames.
    std::pair<float, float> Last(int frames, int channel) const {
        const auto& s = device->Samples();
        // Counts back from the frames Run has tallied: after 10 frames, Last(6, 0) starts at
        // FrameStart(5). Samples are interleaved, left at even and right at odd places.
        const size_t from = device->FrameStart(device->Frames() ? Count() - frames + 1 : 0);
        float peak = 0;
        int crossings = 0;
        for (size_t i = from + 1; i < device->Frames(); ++i) {
            peak = std::max(peak, std::fabs(s[2 * i + channel]));
            crossings += (s[2 * (i - 1) + channel] < 0) != (s[2 * i + channel] < 0);
        }
        const float seconds = static_cast<float>(device->Frames() - from) / Synth::SR;
        // A sine crosses zero twice per cycle, so half the crossings per second is its frequency.
        return {peak, static_cast<float>(crossings) / 2 / seconds};
    }
    size_t Count() const { return rendered; }
    void Run(int frames) {
        engine.RunFrames(frames);
        rendered += static_cast<size_t>(frames);
    }

    Engine engine;
    AudioSystem* audio = nullptr;
    OfflineAudioDevice* device = nullptr;
    ClipId sine = 0;
    size_t rendered = 0;
};

TEST_F(AudioSystemTest, SlowMotionSlowsTheGameBusAndPauseSilencesAll) {
    Attach();
    // Hard left and hard right keep the buses apart, so channel 0 hears only the game bus and
    // channel 1 only the UI bus.
    audio->Play(sine, {.pan = -1, .bus = AudioBus::Game, .loop = true});
    audio->Play(sine, {.pan = 1, .bus = AudioBus::UI, .loop = true});
    Run(10);
    EXPECT_NEAR(Last(6, 0).second, 1000, 30);
    engine.GetTime().SetTimeScale(0.1f);
    Run(10);
    EXPECT_NEAR(Last(6, 0).second, 1000 * AudioSystem::MIN_GAME_RATE, 30) << "game bus slowed";
    EXPECT_NEAR(Last(6, 1).second, 1000, 30) << "UI bus untouched";
    engine.GetTime().SetTimeScale(1);

    engine.SendPause(true);
    Run(5);
    EXPECT_EQ(Last(4, 0).first + Last(4, 1).first, 0.0f);
    engine.SendPause(false);
    Run(5);
    EXPECT_GT(Last(4, 1).first, 0.3f);
}

TEST_F(AudioSystemTest, NothingStartsWithoutADeviceOrWhileMuted) {
    EXPECT_EQ(audio->Play(sine, {}), 0u);
    audio->SetMuted(true); // before the device: holds from its first sample
    Attach();
    EXPECT_EQ(audio->Play(sine, {.loop = true}), 0u);
    Run(3);
    EXPECT_EQ(Last(3, 0).first, 0.0f);
    audio->SetMuted(false);
    EXPECT_NE(audio->Play(sine, {.loop = true}), 0u);
    Run(3);
    // A centred sine of 0.5 peaks near 0.35 on each side, so 0.3 tells it from silence.
    EXPECT_GT(Last(2, 0).first, 0.3f);
    audio->SetGameBusMuted(true);
    Run(3);
    EXPECT_EQ(Last(2, 0).first, 0.0f) << "the ad's mute";
}

} // namespace
