/*
 * Checks the local haptics device and the service that hands out the current device. An impact
 * passes through `LocalHaptics` to whatever `RumbleOutput` is set, and here a recorder keeps the
 * rumbles for comparison. Scopes replace the current device for a while and must give it back in
 * reverse order.
 */
#include "platform/haptics/LocalHaptics.h"
#include "tests/support/RecordingHaptics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct RecordingOutput : RumbleOutput {
    void Play(const Rumble& rumble) override { played.push_back(rumble); }
    std::vector<Rumble> played;
};
} // namespace

TEST(LocalHaptics, RumblesOnlyWithAControllerAndStrongerForHeavierImpacts) {
    LocalHaptics haptics;
    haptics.Impact(HapticImpact::Light); // no controller: nothing, and nothing to fail

    RecordingOutput controller;
    // Passed as a bare pointer, so it is taken out again before the test ends.
    haptics.SetOutput(&controller);
    for (HapticImpact s : {HapticImpact::Light, HapticImpact::Medium, HapticImpact::Heavy})
        haptics.Impact(s);
    ASSERT_EQ(controller.played.size(), 3u);
    // Compares neighbours in the order light, medium, heavy; all three values must rise strictly
    // at each step.
    for (size_t i = 1; i < 3; ++i) {
        const Rumble& weaker = controller.played[i - 1];
        const Rumble& stronger = controller.played[i];
        EXPECT_GT(stronger.lowFrequency, weaker.lowFrequency);
        EXPECT_GT(stronger.highFrequency, weaker.highFrequency);
        EXPECT_GT(stronger.milliseconds, weaker.milliseconds);
    }
    for (const Rumble& r : controller.played) {
        EXPECT_LE(r.lowFrequency, 1.0f);
        EXPECT_LE(r.highFrequency, 1.0f);
    }

    haptics.SetOutput(nullptr); // the controller went away
    haptics.Impact(HapticImpact::Heavy);
    EXPECT_EQ(controller.played.size(), 3u);
}

TEST(HapticsService, ScopeInstallsAndRestoresTheDevice) {
    HapticsDevice& fallback = Haptics::Current();
    EXPECT_NE(dynamic_cast<LocalHaptics*>(&fallback), nullptr) << "local, no controller";
    RecordingHaptics outer, inner;
    {
        Haptics::Scope a(outer);
        {
            // The innermost scope wins: the medium impact reaches only `inner`, and once this
            // scope closes the heavy one goes to `outer`.
            Haptics::Scope b(inner);
            Haptics::Current().Impact(HapticImpact::Medium);
        }
        Haptics::Current().Impact(HapticImpact::Heavy);
    }
    EXPECT_EQ(inner.impacts, std::vector<HapticImpact>{HapticImpact::Medium});
    EXPECT_EQ(outer.impacts, std::vector<HapticImpact>{HapticImpact::Heavy});
    // Compares addresses, so the very same device has to be back, not just another local one.
    EXPECT_EQ(&Haptics::Current(), &fallback);
}
