// Small building blocks for sounds made in code: a seeded noise source, band-limited
// oscillators, biquad filters and envelopes, all at the mixer's sample rate.
#pragma once

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <vector>

namespace Synth {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float SR = static_cast<float>(AUDIO_SAMPLE_RATE);

// Samples for `seconds`, all zero.
std::vector<float> Silence(float seconds);
// Scales so the loudest sample is `peak`.
void Normalize(std::vector<float>& samples, float peak);
// Short fades at both ends, so a one-shot starts and ends without a click.
void FadeEdges(std::vector<float>& samples, float seconds = 0.002f);

// White noise in -1..1 from its own seed, the same on every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : _state(seed ? seed : 1) {}
    float Next();
    // Uniform in [a, b).
    float Uniform(float a, float b);

private:
    uint32_t _state;
};

// A sawtooth and a square with their steps smoothed (polyBLEP), so high notes do not alias.
// `phase` in [0, 1); `increment` = frequency / sample rate.
float Saw(float phase, float increment);
float Square(float phase, float increment);

// A second-order filter (the audio cookbook's forms); `q` ~0.7 is flat.
class Biquad {
public:
    static Biquad LowPass(float hz, float q = 0.707f);
    static Biquad HighPass(float hz, float q = 0.707f);
    static Biquad BandPass(float hz, float q);
    float Process(float x);
    // Retunes without losing state, for sweeps.
    void SetLowPass(float hz, float q = 0.707f);
    void SetBandPass(float hz, float q);

private:
    void Set(float b0, float b1, float b2, float a0, float a1, float a2);
    float _b0 = 1, _b1 = 0, _b2 = 0, _a1 = 0, _a2 = 0;
    float _z1 = 0, _z2 = 0;
};

// Attack, then an exponential decay to 1/1000 over `decay` seconds; `t` in seconds.
float Pluck(float t, float attack, float decay);

} // namespace Synth
