/*
 * Makes and shapes sound sample by sample, all at the rate SR. Oscillators and the envelope depend
 * only on the phase or time passed in, so the caller advances those; the noise source and filters
 * carry state from one sample to the next. The buffer helpers level and fade finished samples in
 * place.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace Synth {

std::vector<float> Silence(float seconds) {
    return std::vector<float>(static_cast<size_t>(std::max(0.0f, seconds) * SR), 0.0f);
}

void Normalize(std::vector<float>& samples, float peak) {
    float most = 0;
    for (float s : samples) most = std::max(most, std::fabs(s));
    // A silent or empty buffer has no peak to divide by.
    if (most <= 0) return;
    const float k = peak / most;
    for (float& s : samples) s *= k;
}

void FadeEdges(std::vector<float>& samples, float seconds) {
    // At most half the buffer, so the two fades never overlap.
    const size_t n = std::min(samples.size() / 2, static_cast<size_t>(seconds * SR));
    for (size_t i = 0; i < n; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(n);
        samples[i] *= k;
        samples[samples.size() - 1 - i] *= k;
    }
}

// These shifts never turn a nonzero state into zero. Zero would repeat forever, which is why the
// constructor replaces a seed of 0.
float Noise::Next() {
    // xorshift32: plenty for noise, and our own, apart from any game generator.
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return static_cast<float>(_state) / 2147483648.0f - 1.0f;
}

float Noise::Uniform(float a, float b) { return a + (b - a) * (Next() * 0.5f + 0.5f); }

namespace {
// Rises from 0 to 1 just before the wrap and from -1 back to 0 just after it. At phase 0 the saw's
// -1 minus -1 gives 0, where both sides meet.
float Blep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}
} // namespace

float Saw(float phase, float increment) { return 2 * phase - 1 - Blep(phase, increment); }

float Square(float phase, float increment) {
    float v = phase < 0.5f ? 1.0f : -1.0f;
    v += Blep(phase, increment);
    // The fall at half phase: the shift moves it onto the wrap, and subtracting suits a downward
    // step.
    v -= Blep(std::fmod(phase + 0.5f, 1.0f), increment);
    return v;
}

void Biquad::Set(float b0, float b1, float b2, float a0, float a1, float a2) {
    _b0 = b0 / a0;
    _b1 = b1 / a0;
    _b2 = b2 / a0;
    _a1 = a1 / a0;
    _a2 = a2 / a0;
}

void Biquad::SetLowPass(float hz, float q) {
    // The clamp keeps w below pi, so alpha stays positive for a positive q.
    const float w = 2 * PI * std::clamp(hz, 10.0f, SR * 0.45f) / SR;
    const float alpha = std::sin(w) / (2 * q), c = std::cos(w);
    Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::SetBandPass(float hz, float q) {
    const float w = 2 * PI * std::clamp(hz, 10.0f, SR * 0.45f) / SR;
    const float alpha = std::sin(w) / (2 * q), c = std::cos(w);
    Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::LowPass(float hz, float q) {
    Biquad f;
    f.SetLowPass(hz, q);
    return f;
}

Biquad Biquad::HighPass(float hz, float q) {
    Biquad f;
    const float w = 2 * PI * std::clamp(hz, 10.0f, SR * 0.45f) / SR;
    const float alpha = std::sin(w) / (2 * q), c = std::cos(w);
    f.Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    return f;
}

Biquad Biquad::BandPass(float hz, float q) {
    Biquad f;
    f.SetBandPass(hz, q);
    return f;
}

float Biquad::Process(float x) {
    // Transposed direct form II.
    const float y = _b0 * x + _z1;
    _z1 = _b1 * x - _a1 * y + _z2;
    _z2 = _b2 * x - _a2 * y;
    return y;
}

float Pluck(float t, float attack, float decay) {
    if (t < 0) return 0;
    // With an attack of 0 this division is never reached.
    if (t < attack) return t / attack;
    return std::exp(-6.9f * (t - attack) / decay);
}

} // namespace Synth
