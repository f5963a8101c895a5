/*
 * Checks that a slowdown scales game time and the fixed step together, and that both go back to
 * normal after a span of real time. The fixture gives its scaler one frame before a test begins,
 * while the last test builds its own engine so that it can call Slow before any frame has run.
 */
#include "game/throw/TimeScaler.h"

#include "engine/core/Time.h"
#include "tests/support/SceneTest.h"

class TimeScalerTest : public SceneTest {
protected:
    TimeScalerTest() {
        scaler = Spawn("TimeScaler", [](SceneObject& o) {
                     o.AddComponent<TimeScaler>();
                 }).GetComponent<TimeScaler>();
        Step();
    }

    // Frames (of 1/60 real second) until normal speed is back; -1 if not within `limit`.
    int FramesUntilNormal(int limit) {
        for (int frames = 1; frames <= limit; ++frames) {
            Step();
            if (engine.GetTime().TimeScale() == 1) return frames;
            // Reached only on frames that are still slow. The factor is fixed at 0.1, so this
            // helper suits only a Slow(0.1f, ...) call.
            EXPECT_FLOAT_EQ(engine.GetTime().FixedStep(), defaultStep * 0.1f);
        }
        return -1;
    }

    TimeScaler* scaler = nullptr;
    // Member initialisers run before the constructor body, so this is read before the scaler's
    // first frame and before any slowdown.
    const float defaultStep = engine.GetTime().FixedStep();
};

TEST_F(TimeScalerTest, ATenthOfTheSpeedForOneRealSecond) {
    const double gameStart = engine.GetTime().SinceStart();
    const double realStart = engine.GetTime().RealSinceStart();
    scaler->Slow(0.1f, 1);
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 0.1f);
    EXPECT_FLOAT_EQ(engine.GetTime().FixedStep(), defaultStep * 0.1f);

    const int frames = FramesUntilNormal(120);
    // One real second of 1/60 frames, give or take the countdown's float rounding.
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 61);
    EXPECT_NEAR(engine.GetTime().RealSinceStart() - realStart, 1.0, 1.0 / 60 + 1e-6);
    EXPECT_NEAR(engine.GetTime().SinceStart() - gameStart, 0.1, 0.01);
    EXPECT_EQ(engine.GetTime().FixedStep(), defaultStep);
    EXPECT_FALSE(scaler->IsSlowed());
}

TEST_F(TimeScalerTest, ASecondSlowRestartsTheCountdown) {
    scaler->Slow(0.1f, 1);
    Step(30);
    scaler->Slow(0.5f, 1);
    EXPECT_FLOAT_EQ(engine.GetTime().FixedStep(), defaultStep * 0.5f);
    // 89 frames after the first call, well past its 60, so still being slow proves that the second
    // call restarted the countdown.
    Step(59);
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 0.5f);
    Step(2);
    EXPECT_EQ(engine.GetTime().TimeScale(), 1);
    EXPECT_EQ(engine.GetTime().FixedStep(), defaultStep);
}

TEST(TimeScalerBeforeItsFirstFrame, SlowKeepsTheRealDefaultStep) {
    Engine engine;
    TimeScaler* scaler =
        engine.GetScene()
            .Spawn("TimeScaler", [](SceneObject& o) { o.AddComponent<TimeScaler>(); })
            .GetComponent<TimeScaler>();
    const float defaultStep = engine.GetTime().FixedStep();
    scaler->Slow(0.1f, 0.5f);
    EXPECT_FLOAT_EQ(engine.GetTime().FixedStep(), defaultStep * 0.1f);
    engine.RunFrames(40);
    EXPECT_EQ(engine.GetTime().FixedStep(), defaultStep);
}
