// Game frames against real time, whatever the display's refresh: 60 a second with no drift,
// drawings placed between the last two frames, and a stall that catches up only a little.
#include "app/GameFrameClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace {
constexpr double FRAME = 1.0 / 60.0;

struct Display {
    double hz;
    double jitter; // seconds each drawing may come early or late
};

class GameFrameClockTest : public ::testing::TestWithParam<Display> {};

TEST_P(GameFrameClockTest, SixtyFramesASecondAndEachDrawingAtItsOwnMoment) {
    const Display d = GetParam();
    GameFrameClock clock;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-d.jitter, d.jitter);
    int most = 0;
    const int draws = static_cast<int>(std::lround(100 * d.hz)); // 100 s of drawing
    for (int i = 0; i < draws; ++i) {
        const double now = 1000 + i / d.hz + (i > 0 ? jitter(rng) : 0);
        const int due = clock.Due(now);
        most = std::max(most, due);
        for (int f = 0; f < due; ++f) clock.FrameRan();
        const double elapsed = now - 1000;
        // Frame k is due at (k - 1) / 60 s: the count never runs ahead nor falls behind.
        const double frames = static_cast<double>(clock.Frames());
        ASSERT_LE(frames, elapsed / FRAME + 1 + 1e-6) << "drawing " << i;
        ASSERT_GT(frames, elapsed / FRAME - 1e-6) << "drawing " << i;
        // The drawing shows the moment it is drawn at: the last frame's but one, plus blend.
        EXPECT_NEAR((frames - 1 + clock.Blend()) * FRAME, elapsed, 1e-5) << "drawing " << i;
    }
    EXPECT_LE(most, d.hz > 60 ? 1 : 2) << "a drawing runs the one or two frames due";
    EXPECT_EQ(clock.Dropped(), 0);
}

INSTANTIATE_TEST_SUITE_P(Displays, GameFrameClockTest,
                         ::testing::Values(Display{60, 0}, Display{90, 0}, Display{120, 0},
                                           Display{144, 0}, Display{144, 0.002},
                                           Display{50, 0.001}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.hz)) + "Hz" +
                                    (info.param.jitter > 0 ? "Jittery" : "");
                         });

TEST(GameFrameClock, AStallCatchesUpAFewFramesAndDropsTheRest) {
    GameFrameClock clock(FRAME, 4);
    double now = 0;
    auto draw = [&](double at) {
        now = at;
        const int due = clock.Due(now);
        for (int f = 0; f < due; ++f) clock.FrameRan();
        return due;
    };
    for (int i = 0; i < 60; ++i) draw(i * FRAME);
    ASSERT_EQ(clock.Frames(), 60u);
    EXPECT_EQ(draw(now + 2.0), 4) << "two seconds behind: four frames, not a hundred and twenty";
    EXPECT_NEAR(clock.Dropped(), 2.0 - 4 * FRAME, 1e-9);
    // Then one frame a sixtieth again, from where the stall left off.
    const double resumed = now;
    for (int i = 1; i <= 30; ++i) EXPECT_EQ(draw(resumed + i * FRAME + 1e-7), 1) << i;
    EXPECT_EQ(clock.Frames(), 94u);
}

TEST(GameFrameClock, AClockThatStepsBackRunsNothing) {
    GameFrameClock clock;
    EXPECT_EQ(clock.Due(5.0), 1);
    clock.FrameRan();
    EXPECT_EQ(clock.Due(4.0), 0);
    EXPECT_EQ(clock.Due(5.0 + FRAME * 1.5), 1);
}
} // namespace
