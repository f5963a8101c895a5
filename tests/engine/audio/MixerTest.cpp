/*
 * Drives the Mixer directly, without engine or device, and checks the samples it renders. Bank
 * supplies clips whose output is easy to predict, Render returns a number of frames as interleaved
 * stereo, and Frequency and Peak reduce that to one figure. Play, Set and Stop queue commands that
 * a later Render carries out, so the tests render before they look at samples or at the voice
 * count.
 */
#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float PAN_CENTRE = 0.70710678f; // either side's share of a centred voice

// The constant clips make a voice's level 0.1 times its gain and pan share, so it can be read off
// directly. The ramp's value gives the playing position, sample i being i / 48000, and the short
// clip ends after 480 samples.
struct Bank {
    std::shared_ptr<ClipBank> bank = std::make_shared<ClipBank>();
    ClipId dc{}, sine{}, ramp{}, shortDc{};
    Bank() {
        dc = bank->Add("dc", std::vector<float>(48000, 0.1f));
        std::vector<float> s(48000);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = std::sin(2 * Synth::PI * 1000 * static_cast<float>(i) / Synth::SR);
        sine = bank->Add("sine", s);
        std::vector<float> r(4800);
        for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<float>(i) / 48000.0f;
        ramp = bank->Add("ramp", r);
        shortDc = bank->Add("short", std::vector<float>(480, 0.1f));
    }
};

std::vector<float> Render(Mixer& m, size_t frames) {
    std::vector<float> out(frames * 2);
    m.Render(out.data(), frames);
    return out;
}

// Upward zero crossings of the left channel per second.
float Frequency(const std::vector<float>& stereo) {
    int crossings = 0;
    for (size_t i = 2; i < stereo.size(); i += 2)
        if (stereo[i - 2] < 0 && stereo[i] >= 0) ++crossings;
    return static_cast<float>(crossings) * Synth::SR / static_cast<float>(stereo.size() / 2);
}

// The start is given in stereo frames, and both channels are searched.
float Peak(const std::vector<float>& stereo, size_t from = 0) {
    float p = 0;
    for (size_t i = from * 2; i < stereo.size(); ++i) p = std::max(p, std::fabs(stereo[i]));
    return p;
}

class MixerTest : public ::testing::Test {
protected:
    // Has to stay declared before the mixer, which is initialised from its bank.
    Bank clips;
    Mixer mixer{clips.bank};
};

TEST_F(MixerTest, OneShotPlaysAtItsGainAndEndsWithItsClip) {
    mixer.Play(clips.shortDc, {.gain = 0.5f});
    auto out = Render(mixer, 960);
    EXPECT_NEAR(out[0], 0.05f * PAN_CENTRE, 1e-4); // no fade-in: a hit is heard at once
    EXPECT_NEAR(out[2 * 400 + 1], 0.05f * PAN_CENTRE, 1e-4);
    EXPECT_EQ(Peak(out, 481), 0.0f);
    EXPECT_EQ(mixer.Stats().activeVoices, 0);
}

TEST_F(MixerTest, PitchChangesFrequencyAndLength) {
    mixer.Play(clips.sine, {.pitch = 2});
    EXPECT_NEAR(Frequency(Render(mixer, 4800)), 2000, 20);
    VoiceId v = mixer.Play(clips.shortDc, {.pitch = 0.5f});
    ASSERT_NE(v, 0u);
    // A second mixer, because the sine above is still sounding in the first: 48000 samples at
    // pitch 2 last 24000 frames and would hide where the short clip ends.
    Bank only;
    Mixer slow(only.bank);
    slow.Play(only.shortDc, {.pitch = 0.5f});
    auto out = Render(slow, 1200);
    EXPECT_GT(std::fabs(out[2 * 955]), 0.0f); // 480 samples at half speed last 960 frames
    EXPECT_EQ(Peak(out, 962), 0.0f);
}

TEST_F(MixerTest, SetAndStopSteerALoopSmoothly) {
    VoiceId v = mixer.Play(clips.shortDc, {.gain = 1, .loop = true});
    auto out = Render(mixer, 2000);
    EXPECT_NEAR(out[2 * 1990], 0.1f * PAN_CENTRE, 1e-3); // a loop goes past its clip's end
    mixer.Set(v, 0.5f, 1);
    out = Render(mixer, 960);
    EXPECT_GT(out[0], 0.05f * PAN_CENTRE); // ramps, does not jump
    EXPECT_NEAR(out[2 * 900], 0.05f * PAN_CENTRE, 1e-3);
    mixer.Stop(v, 0.01f);
    out = Render(mixer, 960);
    EXPECT_EQ(Peak(out, 520), 0.0f); // 10 ms, to the end of the mixing block
    EXPECT_EQ(mixer.Stats().activeVoices, 0);
}

TEST_F(MixerTest, AFullMixerStealsTheQuietestOneShotThenTheOldest) {
    // Thirty-one loops and one loud one-shot: the one-shot goes although it is the loudest.
    for (int i = 0; i < 31; ++i)
        mixer.Play(clips.dc, {.gain = 0.01f * static_cast<float>(i + 1), .loop = true});
    VoiceId loud = mixer.Play(clips.dc, {.gain = 1});
    Render(mixer, 64);
    mixer.Play(clips.dc, {.gain = 0.02f});
    Render(mixer, 64);
    EXPECT_EQ(mixer.Stats().stolen, 1u);
    EXPECT_EQ(mixer.Stats().activeVoices, Mixer::MAX_VOICES);
    // The loud one is gone: muting its handle changes nothing.
    auto before = Render(mixer, 512);
    // If the handle still reached a voice, the level would fall by up to 0.1 * 0.7071 = 0.07, far
    // beyond the tolerance.
    mixer.Set(loud, 0, 1);
    auto after = Render(mixer, 512);
    EXPECT_NEAR(after[1000], before[1000], 1e-5);
}

TEST_F(MixerTest, EqualVoicesLoseTheOldestAndAllLoopsLoseTheQuietest) {
    std::vector<VoiceId> ids;
    // One voice more than fits, all equally loud, so age alone decides.
    for (int i = 0; i <= Mixer::MAX_VOICES; ++i)
        ids.push_back(mixer.Play(clips.dc, {.gain = 0.01f}));
    auto before = Render(mixer, 512);
    mixer.Set(ids[0], 0, 1); // stolen by the 33rd
    auto same = Render(mixer, 512);
    EXPECT_NEAR(same[1000], before[1000], 1e-6);
    mixer.Set(ids[1], 0, 1);
    auto less = Render(mixer, 512);
    // The second voice is still there, and muting it takes away its share, 0.1 * 0.01 * 0.7071,
    // about 0.0007.
    EXPECT_NEAR(less[1000], before[1000] - 0.001f * PAN_CENTRE, 1e-5);

    Mixer loops(clips.bank);
    std::vector<VoiceId> l;
    for (int i = 0; i < Mixer::MAX_VOICES; ++i)
        l.push_back(loops.Play(clips.dc, {.gain = i == 7 ? 0.001f : 0.01f, .loop = true}));
    loops.Play(clips.dc, {.gain = 0.01f, .loop = true});
    auto full = Render(loops, 512);
    // Thirty-two voices at 0.01 give 0.0226. Had one of those gone instead, the sum would be
    // 0.0220, which the tolerance rejects.
    EXPECT_NEAR(full[1000], 0.1f * 0.01f * 32 * PAN_CENTRE, 2e-4); // the 0.001 one went
}

TEST_F(MixerTest, GameBusFollowsItsRateAndMuteTheUiBusDoesNot) {
    mixer.Play(clips.sine, {.gain = 0.5f, .pan = -1, .bus = AudioBus::Game, .loop = true});
    mixer.Play(clips.sine, {.gain = 0.5f, .pan = 1, .bus = AudioBus::UI, .loop = true});
    mixer.SetBusRate(AudioBus::Game, 0.5f);
    auto out = Render(mixer, 9600);
    std::vector<float> left, right;
    for (size_t i = 0; i < out.size(); i += 2) {
        // Frequency reads the left channel only, so each side is copied into the left of a buffer
        // of its own.
        left.insert(left.end(), {out[i], 0});
        right.insert(right.end(), {out[i + 1], 0});
    }
    EXPECT_NEAR(Frequency(left), 500, 10);
    EXPECT_NEAR(Frequency(right), 1000, 10);

    mixer.SetBusGain(AudioBus::Game, 0);
    Render(mixer, 960); // the mute fades in a few milliseconds
    out = Render(mixer, 960);
    float l = 0, r = 0;
    for (size_t i = 0; i < out.size(); i += 2) {
        l = std::max(l, std::fabs(out[i]));
        r = std::max(r, std::fabs(out[i + 1]));
    }
    EXPECT_EQ(l, 0.0f);
    EXPECT_GT(r, 0.4f);
}

TEST_F(MixerTest, PauseIsSilenceAndResumesWhereItWas) {
    mixer.Play(clips.ramp, {.gain = 1, .pan = -1});
    auto out = Render(mixer, 100);
    const float last = out[2 * 99];
    mixer.SetPaused(true);
    EXPECT_EQ(Peak(Render(mixer, 1000)), 0.0f);
    mixer.SetPaused(false);
    out = Render(mixer, 10);
    // The next ramp sample, one step of 1 / 48000 on. Had the voice run on during the pause, it
    // would be 1000 steps further.
    EXPECT_NEAR(out[0], last + 1 / 48000.0f, 1e-5);
}

TEST_F(MixerTest, MasterGainMutesEverythingAndS16MatchesFloat) {
    Mixer twin(clips.bank);
    mixer.Play(clips.sine, {.gain = 0.5f});
    twin.Play(clips.sine, {.gain = 0.5f});
    std::vector<int16_t> s16(2 * 480);
    twin.Render(s16.data(), 480);
    auto f = Render(mixer, 480);
    // Twin mixers given the same command may differ only by the rounding to 16 bits, at most one
    // step.
    for (size_t i = 0; i < f.size(); ++i) ASSERT_NEAR(s16[i], f[i] * 32767, 1.0) << i;
    mixer.SetMasterGain(0);
    Render(mixer, 960);
    EXPECT_EQ(Peak(Render(mixer, 960)), 0.0f);
}

TEST_F(MixerTest, NonsenseFiguresPlaySilenceNotNoise) {
    VoiceId v = mixer.Play(clips.sine, {.gain = std::nanf(""), .pitch = 1, .loop = true});
    mixer.Play(clips.sine, {.gain = 0.5f, .pitch = std::nanf(""), .loop = true});
    mixer.Play(clips.sine, {.gain = 0.5f, .pitch = 1e30f, .loop = true}); // clamped, not wrapped
    auto out = Render(mixer, 512);
    for (float x : out) ASSERT_TRUE(std::isfinite(x));
    mixer.Set(v, std::numeric_limits<float>::infinity(), std::nanf(""));
    out = Render(mixer, 512);
    // Checked apart from Peak, which would miss a NaN: std::max(p, NaN) returns p because the
    // comparison is false.
    for (float x : out) ASSERT_TRUE(std::isfinite(x));
    EXPECT_LE(Peak(out), 1.0f);
}

TEST(MixerRing, AFullRingDropsCommandsAndSaysSo) {
    Bank clips;
    Mixer mixer(clips.bank, 4); // rounded up to 7
    int played = 0;
    for (int i = 0; i < 10; ++i) played += mixer.Play(clips.dc, {}) != 0;
    // Nothing is rendered in between, so the ring does not empty: seven commands fit, and the
    // other three return 0 and are counted as dropped.
    EXPECT_EQ(played, 7);
    EXPECT_EQ(mixer.Stats().droppedCommands, 3u);
    EXPECT_EQ(mixer.Play(0, {}), 0u); // no such clip
    Render(mixer, 16);
    EXPECT_EQ(mixer.Stats().activeVoices, 7);
}

} // namespace
