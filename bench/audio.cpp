// The audio callback's cost: one SDL-sized buffer (512 frames, 10.7 ms at 48 kHz) mixed from all
// 32 voices of the game's own sounds, loops and one-shots at mixed pitches, with the game's
// per-frame voice changes coming through the command ring. "core_percent" is the share of one
// core the callback takes to keep up in real time.
#include "engine/audio/Mixer.h"
#include "game/sound/SoundBank.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_MixerCallback32Voices(benchmark::State& state) {
    constexpr size_t FRAMES = 512;
    Mixer mixer(MakeSoundBank());
    std::vector<VoiceId> voices;
    for (int i = 0; i < Mixer::MAX_VOICES; ++i) {
        const Cue cue = static_cast<Cue>(i % static_cast<int>(Cue::Count));
        voices.push_back(mixer.Play(ClipOf(cue), {.gain = 0.1f,
                                                  .pitch = 0.7f + 0.05f * static_cast<float>(i),
                                                  .pan = (i % 3 - 1) * 0.5f,
                                                  .bus = i % 4 ? AudioBus::Game : AudioBus::UI,
                                                  .loop = true}));
    }
    mixer.SetBusRate(AudioBus::Game, 0.9f);
    std::vector<float> out(FRAMES * Mixer::CHANNELS);
    int tick = 0;
    for (auto _ : state) {
        // About what a game frame sends: a few voices steered.
        for (int k = 0; k < 4; ++k)
            mixer.Set(voices[(tick + k) % voices.size()], 0.1f, 0.8f + 0.01f * (tick % 50));
        ++tick;
        mixer.Render(out.data(), FRAMES);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double seconds = double(FRAMES) / AUDIO_SAMPLE_RATE;
    state.counters["core_percent"] =
        benchmark::Counter(seconds / 100.0, benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
    state.counters["voices"] = mixer.Stats().activeVoices;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(FRAMES));
}
BENCHMARK(BM_MixerCallback32Voices)->Unit(benchmark::kMicrosecond);
