#include "game/sound/SoundBank.h"

#include "engine/audio/Synth.h"
#include "engine/core/Assert.h"

#include <cmath>
#include <vector>

using namespace Synth;

namespace {

float Time(size_t i) { return static_cast<float>(i) / SR; }
float Sine(float hz, float t) { return std::sin(2 * PI * hz * t); }

// A loop renders two periods and keeps the second, so the filters have settled and its end
// runs straight into its start.
template <class F>
std::vector<float> Loop(float seconds, F&& sample) {
    const size_t n = static_cast<size_t>(seconds * SR);
    std::vector<float> twice(2 * n);
    for (size_t i = 0; i < twice.size(); ++i) twice[i] = sample(i % n, i);
    return std::vector<float>(twice.begin() + static_cast<std::ptrdiff_t>(n), twice.end());
}

// A two-stroke engine at 50 firings a second (3000 rpm): a sharp pulse per firing, a little
// uneven from firing to firing, with the exhaust's rasp on top. Played from 0.8x to 2.4x.
std::vector<float> EngineLoop() {
    constexpr float FIRING = 50;
    constexpr int CYCLES = 25; // 0.5 s
    Noise noise(101);
    float jitter[CYCLES];
    for (float& j : jitter) j = noise.Uniform(0.75f, 1.0f);
    Biquad body = Biquad::LowPass(1800, 0.9f), rasp = Biquad::BandPass(2600, 1.5f);
    auto out = Loop(CYCLES / FIRING, [&](size_t i, size_t) {
        const float cycles = FIRING * Time(i);
        const int cycle = static_cast<int>(cycles) % CYCLES;
        const float p = cycles - std::floor(cycles);
        const float pulse = std::exp(-p * 14) * jitter[cycle];
        const float saw = Saw(std::fmod(2 * cycles, 1.0f), 2 * FIRING / SR);
        const float hiss = rasp.Process(noise.Next()) * pulse;
        return body.Process(pulse * 1.6f + 0.25f * saw) + 0.5f * hiss;
    });
    Normalize(out, 0.8f);
    return out;
}

// The throttle opened wide at the release: the firing rate sweeps up and settles.
std::vector<float> Rev() {
    auto out = Silence(0.9f);
    Noise noise(102);
    Biquad body = Biquad::LowPass(3200, 0.8f);
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = Time(i);
        const float hz =
            t < 0.22f ? 60 + 140 * (t / 0.22f) : 200 - 60 * std::min(1.0f, (t - 0.22f) / 0.5f);
        phase += hz / SR;
        const float p = phase - std::floor(phase);
        const float pulse = std::exp(-p * 10) * noise.Uniform(0.8f, 1.0f);
        const float saw = Saw(std::fmod(2 * phase, 1.0f), 2 * hz / SR);
        const float env = Pluck(t, 0.03f, 0.95f);
        out[i] = body.Process(pulse * 1.4f + 0.35f * saw + 0.15f * noise.Next() * pulse) * env;
    }
    Normalize(out, 0.9f);
    FadeEdges(out);
    return out;
}

// The chain whining round the bar in flight: a bright buzz at 120 Hz with the links ticking
// through a band of noise. Played from 1x and rising with the boost.
std::vector<float> FlightBuzz() {
    constexpr float HZ = 120;
    Noise noise(103);
    Biquad links = Biquad::BandPass(1900, 2.0f), tone = Biquad::LowPass(4000, 0.7f);
    auto out = Loop(0.5f, [&](size_t i, size_t) {
        const float t = Time(i);
        const float ph = std::fmod(HZ * t, 1.0f);
        const float buzz = Saw(ph, HZ / SR) + 0.5f * Saw(std::fmod(2 * HZ * t, 1.0f), 2 * HZ / SR);
        const float tick = links.Process(noise.Next()) * (0.6f + 0.4f * Sine(HZ, t));
        return tone.Process(0.5f * buzz + 1.2f * tick);
    });
    Normalize(out, 0.7f);
    return out;
}

// Teeth biting into something: metal ringing over noise chopped at the teeth's rate.
std::vector<float> Grind() {
    auto out = Silence(0.35f);
    Noise noise(104);
    Biquad a = Biquad::BandPass(2500, 2), b = Biquad::BandPass(4200, 4);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = Time(i);
        const float bite = Square(std::fmod(90 * t, 1.0f), 90 / SR) * 0.5f + 0.5f;
        const float n = noise.Next();
        const float ring = Sine(1870, t) * 0.5f + Sine(2930, t) * 0.35f + Sine(4410, t) * 0.25f;
        out[i] = ((a.Process(n) + b.Process(n)) * (0.4f + 0.6f * bite) +
                  ring * Pluck(t, 0.001f, 0.12f)) *
                 Pluck(t, 0.003f, 0.33f);
    }
    Normalize(out, 0.8f);
    FadeEdges(out);
    return out;
}

// A prop bursting: the blow (a low knock falling in pitch), the body breaking up (noise whose
// brightness falls away) and pieces landing (short knocks at scattered times). Each variation
// has its own seed and leans a little more to wood or to brick.
std::vector<float> Crash(uint32_t seed, float woodiness) {
    auto out = Silence(1.1f);
    Noise noise(seed);
    Biquad body;
    struct Knock {
        float at, hz, decay, amp;
    };
    std::vector<Knock> knocks;
    const int count = 7 + static_cast<int>(noise.Uniform(0, 6));
    for (int k = 0; k < count; ++k)
        knocks.push_back({noise.Uniform(0.02f, 0.75f), noise.Uniform(300, 900) * (2.2f - woodiness),
                          noise.Uniform(0.02f, 0.07f), noise.Uniform(0.15f, 0.5f)});
    const float blowHz = noise.Uniform(70, 125), blowFall = noise.Uniform(25, 50);
    const float brightness = noise.Uniform(4, 11);
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = Time(i);
        body.SetLowPass(400 + 6500 * std::exp(-t * brightness), 0.8f);
        const float crack = body.Process(noise.Next()) * Pluck(t, 0.001f, 0.55f + 0.2f * woodiness);
        const float hz = blowHz - blowFall * std::min(1.0f, t / 0.2f);
        phase += hz / SR;
        const float blow = std::sin(2 * PI * phase) * Pluck(t, 0.002f, 0.25f) * (0.6f + woodiness);
        float pieces = 0;
        for (const Knock& k : knocks)
            if (t >= k.at && t < k.at + 2 * k.decay)
                pieces += Sine(k.hz, t - k.at) * Pluck(t - k.at, 0.0005f, k.decay) * k.amp;
        out[i] = crack + blow + pieces;
    }
    Normalize(out, 0.9f);
    FadeEdges(out);
    return out;
}

// The saw hitting the ground: a soft low thump and a puff of dirt.
std::vector<float> Thud() {
    auto out = Silence(0.4f);
    Noise noise(105);
    Biquad dirt = Biquad::LowPass(900, 0.7f);
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = Time(i);
        phase += (85 - 45 * std::min(1.0f, t / 0.15f)) / SR;
        out[i] = std::sin(2 * PI * phase) * Pluck(t, 0.002f, 0.3f) +
                 dirt.Process(noise.Next()) * Pluck(t, 0.001f, 0.08f) * 0.8f;
    }
    Normalize(out, 0.9f);
    FadeEdges(out);
    return out;
}

// A crowd: three vowel bands of murmur swelling up, and a handful of voices whooping, each
// gliding up with a little vibrato.
std::vector<float> Cheer() {
    auto out = Silence(2.2f);
    Noise noise(106);
    Biquad f1 = Biquad::BandPass(550, 3), f2 = Biquad::BandPass(1250, 4),
           f3 = Biquad::BandPass(2600, 5);
    struct Whoop {
        float at, hz, length;
    };
    std::vector<Whoop> whoops;
    for (int k = 0; k < 10; ++k)
        whoops.push_back(
            {noise.Uniform(0.05f, 1.1f), noise.Uniform(260, 520), noise.Uniform(0.4f, 0.9f)});
    float wobble = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = Time(i);
        wobble += (noise.Next() - wobble) * 0.0005f;
        const float n = noise.Next();
        const float murmur =
            (f1.Process(n) + 0.8f * f2.Process(n) + 0.4f * f3.Process(n)) * (1 + 4 * wobble);
        float voices = 0;
        for (const Whoop& w : whoops) {
            const float u = t - w.at;
            if (u < 0 || u > w.length) continue;
            const float env = std::sin(PI * u / w.length);
            const float hz = w.hz * (1 + 0.35f * u / w.length) * (1 + 0.02f * Sine(5.5f, u));
            voices += Sine(hz, u) * env * env * 0.12f;
        }
        const float swell = std::min(1.0f, t / 0.3f) * std::min(1.0f, (2.2f - t) / 0.8f);
        out[i] = (murmur * 1.5f + voices) * swell;
    }
    Normalize(out, 0.7f);
    FadeEdges(out);
    return out;
}

// A bell: a partial set that rings like struck metal.
float Bell(float hz, float t, float decay) {
    if (t < 0) return 0;
    return (Sine(hz, t) + 0.4f * Sine(hz * 2.76f, t) * Pluck(t, 0.001f, decay * 0.5f) +
            0.2f * Sine(hz * 5.4f, t) * Pluck(t, 0.001f, decay * 0.25f)) *
           Pluck(t, 0.002f, decay);
}

// "PERFECT": a quick rising arpeggio of bells.
std::vector<float> Perfect() {
    auto out = Silence(1.0f);
    const float notes[] = {1046.5f, 1318.5f, 1568.0f, 2093.0f};
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = Time(i);
        float s = 0;
        for (int k = 0; k < 4; ++k) s += Bell(notes[k], t - 0.07f * static_cast<float>(k), 0.7f);
        out[i] = s;
    }
    Normalize(out, 0.75f);
    FadeEdges(out);
    return out;
}

// The result panel sliding in: air through a band that sweeps up and back.
std::vector<float> Whoosh() {
    auto out = Silence(0.55f);
    Noise noise(107);
    Biquad band;
    for (size_t i = 0; i < out.size(); ++i) {
        const float u = Time(i) / 0.55f;
        band.SetBandPass(300 + 2400 * std::sin(PI * std::min(1.0f, u * 1.3f)), 1.8f);
        out[i] = band.Process(noise.Next()) * std::sin(PI * u);
    }
    Normalize(out, 0.6f);
    FadeEdges(out);
    return out;
}

std::vector<float> CoinTick() {
    auto out = Silence(0.07f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = Time(i);
        out[i] = (Sine(2637, t) + 0.6f * Sine(3951, t)) * Pluck(t, 0.0005f, 0.06f);
    }
    Normalize(out, 0.5f);
    FadeEdges(out, 0.0005f);
    return out;
}

std::vector<float> Click() {
    auto out = Silence(0.035f);
    Noise noise(108);
    Biquad snap = Biquad::HighPass(3000);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = Time(i);
        out[i] = Sine(1500, t) * Pluck(t, 0.0005f, 0.025f) +
                 snap.Process(noise.Next()) * Pluck(t, 0.0002f, 0.006f) * 0.6f;
    }
    Normalize(out, 0.5f);
    FadeEdges(out, 0.0005f);
    return out;
}

// Two bells a fourth apart, with the octave shimmering over them.
std::vector<float> LevelUp() {
    auto out = Silence(0.9f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = Time(i);
        out[i] =
            Bell(784, t, 0.5f) + Bell(1046.5f, t - 0.1f, 0.7f) + 0.3f * Bell(2093, t - 0.1f, 0.4f);
    }
    Normalize(out, 0.7f);
    FadeEdges(out);
    return out;
}

// Two short low buzzes: no.
std::vector<float> Denied() {
    auto out = Silence(0.32f);
    Biquad tone = Biquad::LowPass(1400, 0.7f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = Time(i);
        const bool on = t < 0.11f || (t > 0.16f && t < 0.28f);
        out[i] = tone.Process(on ? Square(std::fmod(155 * t, 1.0f), 155 / SR) : 0.0f);
    }
    Normalize(out, 0.55f);
    FadeEdges(out);
    return out;
}

} // namespace

std::shared_ptr<const ClipBank> MakeSoundBank() {
    auto bank = std::make_shared<ClipBank>();
    auto add = [&](Cue cue, const char* name, std::vector<float> samples) {
        const ClipId id = bank->Add(name, std::move(samples));
        SF_ASSERT(id == ClipOf(cue), "cues are added in their order");
        (void)id, (void)cue; // read by the assertion alone
    };
    add(Cue::EngineLoop, "engine", EngineLoop());
    add(Cue::Rev, "rev", Rev());
    add(Cue::FlightBuzz, "buzz", FlightBuzz());
    add(Cue::Grind, "grind", Grind());
    add(Cue::Crash0, "crash0", Crash(201, 0.9f));
    add(Cue::Crash1, "crash1", Crash(202, 0.6f));
    add(Cue::Crash2, "crash2", Crash(203, 0.35f));
    add(Cue::Crash3, "crash3", Crash(204, 0.1f));
    add(Cue::Thud, "thud", Thud());
    add(Cue::Cheer, "cheer", Cheer());
    add(Cue::Perfect, "perfect", Perfect());
    add(Cue::Whoosh, "whoosh", Whoosh());
    add(Cue::CoinTick, "coin", CoinTick());
    add(Cue::Click, "click", Click());
    add(Cue::LevelUp, "levelup", LevelUp());
    add(Cue::Denied, "denied", Denied());
    return bank;
}
