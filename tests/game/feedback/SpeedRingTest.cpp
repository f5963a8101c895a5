// The speed ring on the game scene: it fills with the spin against the thrower's limit, is full
// and flashing only at the limit, and goes at the throw.
#include "game/feedback/SpeedRing.h"

#include "tests/game/gameflow/GameSceneFixture.h"

namespace {
class SpeedRingTest : public GameSceneTest {
protected:
    SpeedRing& Ring() { return *Player().GetObject().GetComponentInChildren<SpeedRing>(); }
};
} // namespace

TEST_F(SpeedRingTest, ItFillsWithTheSpinAndFlashesAtTheLimit) {
    ASSERT_TRUE(Player().GetObject().GetComponentInChildren<SpeedRing>());
    EXPECT_EQ(Ring().LitSegments(), 0);
    EXPECT_TRUE(Ring().Shown());
    // Segment by segment with the spin against its limit; full only at the limit.
    Drag(100);
    EXPECT_NEAR(Ring().Fill(), 0.5f, 0.02f);
    EXPECT_NEAR(Ring().LitSegments(), SpeedRing::SEGMENTS / 2, 1);
    const Thrower& thrower = TheThrower();
    for (int i = 0; i < 200 && thrower.CurrentRotationSpeed() < thrower.RotationLimitSpeed(); ++i) {
        EXPECT_FALSE(Ring().IsFull());
        EXPECT_LT(Ring().LitSegments(), SpeedRing::SEGMENTS) << "a full ring means full speed";
        // Drawn from the frame's spin: at most one drag event behind it.
        EXPECT_NEAR(Ring().Fill(), thrower.CurrentRotationSpeed() / thrower.RotationLimitSpeed(),
                    1.01f / static_cast<float>(thrower._speedChangeFrameCount));
        finger.MoveTo(270 + static_cast<float>(i % 2 == 0 ? 0 : 40), 300);
        Step();
    }
    ASSERT_GE(thrower.CurrentRotationSpeed(), thrower.RotationLimitSpeed());
    Step();
    EXPECT_TRUE(Ring().IsFull());
    EXPECT_EQ(Ring().LitSegments(), SpeedRing::SEGMENTS);
    int on = 0, changes = 0;
    bool was = Ring().FlashOn();
    for (int i = 0; i < 60; ++i) {
        Step();
        on += Ring().FlashOn();
        changes += Ring().FlashOn() != was;
        was = Ring().FlashOn();
    }
    EXPECT_NEAR(on, 30, 6) << "on half the time";
    EXPECT_NEAR(changes, 2 * SpeedRing::FLASHES_PER_SECOND, 2);
    Lift();
    ASSERT_TRUE(StepUntil([&] { return Thrown(); }, 600));
    EXPECT_FALSE(Ring().Shown());
}
