/*
 * Builds the sound bank and measures its samples directly, with no mixer or device. One test walks
 * the cues by number and judges each clip's level and joins; the other compares the crash clips
 * pair by pair. Both need contiguous cue numbers: from 0 up to Count, and from Crash0 on for the
 * variations.
 */
#include "game/sound/SoundBank.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool Loops(Cue cue) { return cue == Cue::EngineLoop || cue == Cue::FlightBuzz; }

// Every cue is there, in range, and joins cleanly: a loop's end runs into its start without a
// step, a one-shot starts and ends at silence, so none of them clicks.
TEST(SoundBank, EveryCueIsMadeInRangeAndWithoutClicks) {
    const auto bank = MakeSoundBank();
    ASSERT_EQ(bank->Size(), static_cast<size_t>(Cue::Count));
    for (int i = 0; i < static_cast<int>(Cue::Count); ++i) {
        const Cue cue = static_cast<Cue>(i);
        const AudioClip* clip = bank->Get(ClipOf(cue));
        ASSERT_NE(clip, nullptr);
        SCOPED_TRACE(clip->name);
        const auto& s = clip->samples;
        ASSERT_GT(s.size(), 480u);
        float peak = 0, step = 0;
        for (size_t k = 0; k < s.size(); ++k) {
            ASSERT_TRUE(std::isfinite(s[k]));
            peak = std::max(peak, std::fabs(s[k]));
            if (k) step = std::max(step, std::fabs(s[k] - s[k - 1]));
        }
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(peak, 0.3f) << "audible";
        if (Loops(cue)) {
            // The jump from the last sample back to the first may be no larger than the biggest
            // step inside the clip, plus a small tolerance.
            EXPECT_LE(std::fabs(s.front() - s.back()), step + 1e-3f) << "no step at the seam";
        } else {
            EXPECT_LT(std::fabs(s.front()), 0.01f);
            EXPECT_LT(std::fabs(s.back()), 0.01f);
        }
    }
}

TEST(SoundBank, CrashVariationsDiffer) {
    const auto bank = MakeSoundBank();
    for (int a = 0; a < CRASH_VARIATIONS; ++a)
        for (int b = a + 1; b < CRASH_VARIATIONS; ++b) {
            const auto& x = bank->Get(ClipOf(static_cast<Cue>(int(Cue::Crash0) + a)))->samples;
            const auto& y = bank->Get(ClipOf(static_cast<Cue>(int(Cue::Crash0) + b)))->samples;
            double dot = 0, xx = 0, yy = 0;
            for (size_t k = 0; k < std::min(x.size(), y.size()); ++k) {
                dot += double(x[k]) * y[k];
                xx += double(x[k]) * x[k];
                yy += double(y[k]) * y[k];
            }
            // Normalised correlation: 1 for the same clip even if one is louder, near 0 for
            // unrelated ones. The absolute value also catches an inverted copy.
            EXPECT_LT(std::fabs(dot / std::sqrt(xx * yy)), 0.6) << a << " vs " << b;
        }
}

} // namespace
