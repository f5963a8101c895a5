// One play on the game scene, driven through the touch path: the counted-event thresholds of
// the release and the spin-up, the start of play, the throw's camera, overlay and boost wiring.
#include "tests/game/gameflow/GameSceneFixture.h"

#include "game/feedback/TargetFollowCamera.h"
#include "game/world/OneshotAnimatedObject.h"

namespace {
int LiveOverlays(Scene& scene) {
    int n = 0;
    for (auto& o : scene.Objects())
        if (o->ActiveInHierarchy() && !o->IsDestroyed() && o->GetComponent<OneshotAnimatedObject>())
            ++n;
    return n;
}
} // namespace

TEST_F(GameSceneTest, ReleaseNeedsMoreThanFifteenCountedEvents) {
    struct Case {
        int events;
        bool throws;
    };
    for (Case c : {Case{15, false}, Case{16, true}}) {
        SCOPED_TRACE(c.events);
        Sequencer().ClickNext();
        Step();
        Drag(c.events);
        Lift();
        EXPECT_EQ(TheThrower().AddedFrameCount(), static_cast<float>(c.events));
        EXPECT_EQ(StepUntil([&] { return Thrown(); }, 600), c.throws);
    }
}

TEST_F(GameSceneTest, ShortTouchLeavesTheThrowerSpinningForTheNextTouch) {
    Drag(10);
    Lift();
    Step(30);
    EXPECT_FALSE(Thrown());
    EXPECT_GT(TheThrower().CurrentRotationSpeed(), 0.0f);
    Drag(10); // 20 counted events in all: the second release lets go
    Lift();
    EXPECT_TRUE(StepUntil([&] { return Thrown(); }, 600));
}

TEST_F(GameSceneTest, SpinUpEndsAtTheFirstDragEndAfterFiftyCountedEvents) {
    struct Case {
        int events;
        bool flightTouchSpins;
    };
    for (Case c : {Case{50, true}, Case{51, false}}) {
        SCOPED_TRACE(c.events);
        Sequencer().ClickNext();
        Step();
        Throw(c.events);
        const float before = TheThrower().AddedFrameCount();
        Drag(5); // a boost touch in flight
        Lift();
        EXPECT_EQ(TheThrower().AddedFrameCount(), c.flightTouchSpins ? before + 5 : before);
    }
}

TEST_F(GameSceneTest, OnlyTheFirstTouchOfAPlayStartsItAndTheThrowMovesTheCamera) {
    TargetFollowCamera& camera = *TargetFollowCamera::Instance(engine.GetScene());
    EXPECT_FALSE(camera.IsFollowing()) << "a play waits on the title framing";

    Drag(3);
    EXPECT_EQ(camera.Target(), &TheThrower().GetObject());
    EXPECT_EQ(camera.TargetCamera(), camera._humanCamera.Get());
    EXPECT_TRUE(TheThrower()._manAnimator->IsInTransition());
    Lift();

    Throw(30);
    SceneObject& weapon = TheThrower().WeaponInstance()->GetObject();
    EXPECT_EQ(camera.Target(), &weapon);
    Drag(2); // a touch in flight boosts; it does not start the play again
    EXPECT_EQ(camera.Target(), &weapon);
    EXPECT_EQ(camera.TargetCamera(), camera._weaponCamera.Get());
}

TEST_F(GameSceneTest, PerfectOverlayAtFullSpeedAndNotOneEventShort) {
    struct Case {
        int events;
        bool perfect;
    };
    // Level 1 spins up in 200 counted events of 2.5 degrees/second to its 500 limit.
    for (Case c : {Case{199, false}, Case{200, true}}) {
        SCOPED_TRACE(c.events);
        Sequencer().ClickNext();
        Step(60); // any earlier overlay has gone
        Throw(c.events);
        EXPECT_EQ(LiveOverlays(scene()), c.perfect ? 1 : 0);
    }
}

TEST_F(GameSceneTest, ThrowFillsTheTankAndTouchesInFlightBoost) {
    Throw(40);
    ThrowedObject& weapon = *TheThrower().WeaponInstance();
    EXPECT_FLOAT_EQ(weapon.CurrentFuel(), weapon.TotalFuel());
    EXPECT_FLOAT_EQ(weapon.TotalFuel(), ThrowedObject::CalcFuelFromLevel(1));
    EXPECT_FALSE(weapon.IsBoosting());
    finger.Press(100, 100);
    Step();
    EXPECT_TRUE(weapon.IsBoosting());
    Step(10);
    EXPECT_LT(weapon.CurrentFuel(), weapon.TotalFuel());
    Lift();
    EXPECT_FALSE(weapon.IsBoosting());
}
