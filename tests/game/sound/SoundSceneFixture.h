// The real game scene with its sound rendered offline, frame by frame, through the mixer: the
// ads network is a double, and helpers cut out the sound of given game frames and measure it.
#pragma once

#include "tests/game/gameflow/GameSceneFixture.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/OfflineAudioDevice.h"
#include "game/sound/SoundBank.h"
#include "tests/support/FakeAdNetwork.h"

#include <algorithm>
#include <cmath>

inline constexpr const char* INTERSTITIAL = "sawfling-interstitial";

// Installed before the scene starts, so the ad manager starts the double; it outlives the
// engine.
struct SoundAds {
    FakeAdNetwork ads;
};

class SoundSceneTest : protected SoundAds, public GameSceneTest {
protected:
    SoundSceneTest()
        : GameSceneTest({}, [this](Engine& e) { AdNetworks::Install(e, ads, "test-key"); }) {
        audio.AttachDevice([this](Mixer& mixer) {
            auto owned = std::make_unique<OfflineAudioDevice>(mixer);
            device = owned.get();
            return owned;
        });
        ads.ReportInitialized();
        ads.ReportInterstitialLoaded(INTERSTITIAL);
    }

    // The sound of game frames [from, to), counted as the engine counts them.
    std::vector<float> Frames(uint64_t from, uint64_t to) const {
        const size_t a = device->FrameStart(from - first + 1) * 2;
        const size_t b = device->FrameStart(to - first + 1) * 2;
        return {device->Samples().begin() + static_cast<std::ptrdiff_t>(a),
                device->Samples().begin() + static_cast<std::ptrdiff_t>(b)};
    }
    static float Peak(const std::vector<float>& s) {
        float p = 0;
        for (float x : s) p = std::max(p, std::fabs(x));
        return p;
    }
    static float Rms(const std::vector<float>& s, size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
        return to > from ? static_cast<float>(std::sqrt(sum / double(to - from))) : 0;
    }
    // Sign changes of the left channel per second.
    static float Crossings(const std::vector<float>& s) {
        int n = 0;
        for (size_t i = 2; i < s.size(); i += 2) n += (s[i - 2] < 0) != (s[i] < 0);
        return static_cast<float>(n) * AUDIO_SAMPLE_RATE / static_cast<float>(s.size() / 2);
    }
    uint64_t Now() const { return engine.GetTime().FrameCount(); }

    // The frames in which the log told of a weapon part entering a prop.
    std::vector<uint64_t> breakFrames;
    size_t logSeen = 0;
    void StepWatching(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Step();
            const auto& entries = log.Entries();
            for (; logSeen < entries.size(); ++logSeen)
                if (entries[logSeen].message.rfind("t: ", 0) == 0 &&
                    (breakFrames.empty() || breakFrames.back() != Now()))
                    breakFrames.push_back(Now());
        }
    }

    AudioSystem& audio = engine.AddSystem<AudioSystem>(engine.GetTime(), MakeSoundBank());
    OfflineAudioDevice* device = nullptr;
    uint64_t first = engine.GetTime().FrameCount() + 1; // the first frame the device renders
};
