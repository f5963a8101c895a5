/*
 * Checks the thrower from the weapon taken into its hand, through spin-up, to the release and what
 * follows it. Calls to AddRotateSpeed stand in for drag events and raise the spin;
 * ThrowWeaponOnSpecificAngle then waits until the heading passes -45 degrees and throws. A
 * callback on the throw notice copies the weapon's state at that moment, and the tests compare the
 * copy with sums done by hand. Most tests let one frame run before spinning up, because the first
 * frame fixes how much speed an event adds.
 */
#include "game/throw/Thrower.h"

#include "game/feedback/UIEffector.h"
#include "game/world/OneshotAnimatedObject.h"

#include "tests/game/throw/ThrowScene.h"
#include "tests/support/Vec3Near.h"

#include <optional>
#include <vector>

namespace {
constexpr float EPS = 1e-4f;

} // namespace

class ThrowerTest : public ThrowScene {
protected:
    // The thrower after its first frame, with its weapon in the hand.
    Thrower& Ready(bool minusRotation = false) {
        Thrower& t = BuildThrower(minusRotation);
        Step();
        return t;
    }

    void SpinUp(Thrower& t, int events) {
        for (int i = 0; i < events; ++i) t.AddRotateSpeed();
    }

    // What the thrown weapon looked like inside the throw notice.
    struct Launch {
        uint64_t frame = 0;
        Vec3 velocity;
        Vec3 angularVelocity;
        // Body state, parent and time scale start at values a real throw must change, so a field
        // left unfilled fails its check.
        bool kinematic = true;
        Transform* parent = nullptr;
        Vec3 position;
        Vec3 handPosition;
        float timeScale = 1;
    };
    void RecordLaunch(Thrower& t) {
        // The state is copied inside the notice because later frames move the weapon on and stop
        // the thrower. The callback holds a reference to the thrower and stays in its list, so a
        // second throw would overwrite the record.
        t.OnThrowedWeapon.push_back([this, &t](ThrowedObject& w) {
            Rigidbody& rb = *w.Rb();
            launch = Launch{.frame = Time::FrameCount(),
                            .velocity = rb.Velocity(),
                            .angularVelocity = rb.AngularVelocity(),
                            .kinematic = rb.IsKinematic(),
                            .parent = w.GetTransform().Parent(),
                            .position = w.GetTransform().Position(),
                            .handPosition = t._weaponPositionTf->GetTransform().Position(),
                            .timeScale = Time::TimeScale()};
        });
    }

    // Empty until a throw happens; the waiting loops stop on it, and a test with several throwers
    // has to reset it between them.
    std::optional<Launch> launch;
};

TEST_F(ThrowerTest, TakesAFreshWeaponCopyIntoTheHand) {
    Thrower& t = Ready();
    ThrowedObject* weapon = t.WeaponInstance();
    ASSERT_NE(weapon, nullptr);
    EXPECT_TRUE(weapon->GetObject().ActiveInHierarchy());
    EXPECT_EQ(weapon->GetTransform().Parent(), &t._weaponPositionTf->GetTransform());
    EXPECT_THAT(weapon->GetTransform().LocalPosition(), Vec3Near(Vec3::Zero(), EPS));
    EXPECT_TRUE(weapon->Rb()->IsKinematic());

    // In the hand it neither falls nor drifts.
    const Vec3 at = weapon->GetTransform().Position();
    Step(30);
    EXPECT_THAT(weapon->GetTransform().Position(), Vec3Near(at, EPS));
}

struct SpinCase {
    int level;
    int events;
    float speed; // degrees/second
};

class SpinUpTo : public ThrowerTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(SpinUpTo, StepIsTheLimitOverTheEventCount) {
    Thrower& t = BuildThrower();
    // The level has to be set before the first frame, which fixes the step at the limit over 200
    // events. Level 3 has a limit of 540, so a step of 2.7, and 100 events give 270.
    t.SetSpinSpeedByLevel(GetParam().level);
    Step();
    SpinUp(t, GetParam().events);
    EXPECT_FLOAT_EQ(t.CurrentRotationSpeed(), GetParam().speed);
    // The count goes on after the speed has reached its limit: 260 events count as 260 though the
    // speed stays at 500.
    EXPECT_EQ(t.AddedFrameCount(), static_cast<float>(GetParam().events));
}

INSTANTIATE_TEST_SUITE_P(Levels, SpinUpTo,
                         ::testing::Values(SpinCase{1, 1, 2.5f}, SpinCase{1, 199, 497.5f},
                                           SpinCase{1, 200, 500}, SpinCase{1, 260, 500},
                                           SpinCase{3, 100, 270}, SpinCase{3, 200, 540}));

TEST_F(ThrowerTest, ALimitRaisedAfterTheFirstFrameKeepsTheStep) {
    Thrower& t = Ready();
    t.SetSpinSpeedByLevel(6); // 600
    SpinUp(t, 200);
    // The step is still 500/200 = 2.5, so 200 events reach 500 and it takes 40 more to gain the
    // last 100. A step worked out afresh would be 3 and reach 600 already here.
    EXPECT_FLOAT_EQ(t.CurrentRotationSpeed(), 500);
    SpinUp(t, 40);
    EXPECT_FLOAT_EQ(t.CurrentRotationSpeed(), 600);
}

TEST_F(ThrowerTest, WhirlGrowsWithSpeedAndCountUpToItsCap) {
    Thrower& t = Ready();
    EXPECT_EQ(t._tornadoEff->Emission().rateOverTimeMultiplier, 0);
    SpinUp(t, 100); // 250 degrees/second after 100 events
    // Both expected values fit speed times count over 1000: 250 * 100 gives 25 here, and 500 * 600
    // gives 300 below.
    EXPECT_FLOAT_EQ(t._tornadoEff->Emission().rateOverTimeMultiplier, 25);
    SpinUp(t, 500);
    EXPECT_FLOAT_EQ(t._tornadoEff->Emission().rateOverTimeMultiplier, 300);
}

TEST_F(ThrowerTest, SpinsTheWayItsDirectionSaysAtGameTimeRate) {
    for (bool minus : {false, true}) {
        SCOPED_TRACE(minus);
        Thrower& t = Ready(minus);
        SpinUp(t, 200);
        Step(6); // 0.1 s at 500 degrees/second
        // DeltaAngle folds the heading into a signed turn, so a spin the other way reads -50 and
        // not 310.
        const float turned = DeltaAngle(0, t.GetTransform().EulerAngles().y);
        EXPECT_NEAR(turned, minus ? -50.0f : 50.0f, 0.01f);
        // The first thrower is removed before the next is built; the managers and the play root
        // stay and are shared.
        scene().Destroy(t.GetObject());
        Step();
    }
}

struct ReleaseCase {
    const char* name;
    bool minusRotation;
    float startHeading;
};

class Release : public ThrowerTest, public ::testing::WithParamInterface<ReleaseCase> {};

// The heading is measured after each frame's turn; the routine tests the previous frame's
// measurement, so the throw lands in the frame after the one that passed the release angle.
TEST_P(Release, ThrowsTheFrameAfterTheHeadingPassesTheReleaseAngle) {
    Thrower& t = Ready(GetParam().minusRotation);
    t.GetTransform().SetEulerAngles({0, GetParam().startHeading, 0});
    RecordLaunch(t);
    SpinUp(t, 200);

    // Degrees past the release angle in the direction of the spin: negative while approaching,
    // positive once past. A start at 200 turning positively measures -115, and at 500/60 = 8.3
    // degrees a frame it crosses on the 14th frame. A start at 0 is already 45 past and must go
    // nearly all the way round, about 38 frames, still far below the limit of 120.
    auto measure = [&] {
        return DeltaAngle(-45, t.GetTransform().EulerAngles().y) * t.RotationDirection();
    };
    t.ThrowWeaponOnSpecificAngle();
    std::optional<uint64_t> crossed;
    float previous = measure();
    for (int i = 0; i < 120 && !launch; ++i) {
        Step();
        const float now = measure();
        // Only a step from negative to positive counts. On the far side of the circle the measure
        // jumps from near 180 to near -180, which this test does not take for a crossing.
        if (!crossed && previous <= 0 && now >= 0) crossed = Time::FrameCount();
        previous = now;
    }
    ASSERT_TRUE(crossed);
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->frame, *crossed + 1);
}

INSTANTIATE_TEST_SUITE_P(Directions, Release,
                         ::testing::Values(ReleaseCase{"Positive", false, 0},
                                           ReleaseCase{"PositiveFromBehind", false, 200},
                                           ReleaseCase{"Negative", true, 0},
                                           ReleaseCase{"NegativeFromBehind", true, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// Near a whole turn a frame the sampled heading stands still or creeps backwards; the release
// still comes within a frame or two, as the turn itself passes the angle every frame.
TEST_F(ThrowerTest, ReleaseComesAtOnceWhenEachFrameTurnsAboutAWholeTurn) {
    // The limit rises by 20 a level, so 1055 turns 359.7 degrees a frame and seems to creep
    // backwards, 1056 turns exactly 360 and seems to stand still, and 2136 turns 720. Comparing
    // headings from frame to frame would miss these crossings.
    for (int level : {1055, 1056, 2136, 100000}) {
        SCOPED_TRACE(level);
        Thrower& t = BuildThrower(false);
        t.SetSpinSpeedByLevel(level); // 1056: 21,600 degrees/second, a turn a frame at 60 Hz
        Step();
        launch.reset();
        RecordLaunch(t);
        SpinUp(t, 200);
        t.ThrowWeaponOnSpecificAngle();
        for (int i = 0; i < 3 && !launch; ++i) Step();
        EXPECT_TRUE(launch);
        // The time scale is shared, so without this wait the next thrower would turn a tenth as
        // far each frame, 36 degrees instead of 360 at level 1056, and would no longer test whole
        // turns.
        Step(70); // the throw's slow motion is over
    }
}

TEST_F(ThrowerTest, AtTheReleaseAngleAlreadyThrowsInTheSameCall) {
    Thrower& t = Ready();
    t.GetTransform().SetEulerAngles({0, -45, 0});
    RecordLaunch(t);
    // No spin-up came before this, so being at the angle is enough: the first check runs inside
    // the call and does not need any speed.
    t.ThrowWeaponOnSpecificAngle();
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->frame, Time::FrameCount());
}

TEST_F(ThrowerTest, LaunchVelocityAndSpinFollowTheSpinSpeedAtTheThrow) {
    Thrower& t = Ready();
    t.GetTransform().SetEulerAngles({0, 300, 0}); // 15 degrees short of the release angle
    RecordLaunch(t);
    SpinUp(t, 100);
    t.ThrowWeaponOnSpecificAngle();
    // Spin-up goes on while the release waits; the launch uses the speed of the throw frame.
    SpinUp(t, 100);
    // At 500 degrees a second the 15 degrees are passed in the second frame, the throw comes in
    // the third and the stop in the fourth, so five frames cover them all.
    Step(5);
    ASSERT_TRUE(launch);
    EXPECT_THAT(launch->velocity, Vec3Near({0, 0.75f, 15}, EPS));
    EXPECT_THAT(launch->angularVelocity, Vec3Near({0, -5, 0}, EPS));
    EXPECT_FALSE(launch->kinematic);
    // Handed to the thrower's parent where the hand held it, in slow motion; the centre pull's
    // first step has already moved x by one frame's share.
    EXPECT_EQ(launch->parent, &play->GetTransform());
    const Vec3 hand = launch->handPosition;
    // Slow motion is already on inside the notice, yet the pull's first step still takes a full
    // 1/60 of x and not a tenth of that.
    EXPECT_THAT(launch->position, Vec3Near({hand.x * (1 - 1.0f / 60), hand.y, hand.z}, EPS));
    EXPECT_FLOAT_EQ(launch->timeScale, 0.1f);

    ThrowedObject& weapon = *t.WeaponInstance();
    EXPECT_TRUE(weapon._concentratedLineworkEff->GetObject().ActiveSelf());
    // The cast holds because the scene's only weapon template is a Chainsaw.
    EXPECT_TRUE(static_cast<Chainsaw&>(weapon)._trailEff->IsPlaying());
    // The frame after the throw the thrower stops and swings.
    EXPECT_EQ(t.CurrentRotationSpeed(), 0);
    EXPECT_EQ(t._manAnimator->GetNextAnimatorStateInfo().name, "Swing");
}

TEST_F(ThrowerTest, HoldAndSwingCrossFadeByName) {
    Thrower& t = Ready();
    t.PlayHold();
    // The next state is the one the cross-fade is heading for, so it can be read straight after
    // the call, without a frame in between.
    EXPECT_EQ(t._manAnimator->GetNextAnimatorStateInfo().name, "Hold");
}

TEST_F(ThrowerTest, AfterTheThrowMoreEventsSpinTheEmptyHandedThrowerAgain) {
    Thrower& t = Ready();
    t.GetTransform().SetEulerAngles({0, -45, 0});
    SpinUp(t, 200);
    t.ThrowWeaponOnSpecificAngle();
    // The throw itself happens in the call above; the speed drops to 0 only in the following
    // frame. The step of 2.5 survives it, so four events give 10.
    Step();
    ASSERT_EQ(t.CurrentRotationSpeed(), 0);
    SpinUp(t, 4);
    EXPECT_FLOAT_EQ(t.CurrentRotationSpeed(), 10);
}

struct PerfectCase {
    int events;
    int overlays;
};

class PerfectRelease : public ThrowerTest, public ::testing::WithParamInterface<PerfectCase> {};

TEST_P(PerfectRelease, OverlayOnlyAtFullSpeed) {
    Template overlay = OneshotAnimatedObject::MakeTemplate(
        scene(), "Perfect", [](SceneObject& o) { o.AddComponent<OneshotAnimatedObject>(); });
    Spawn("UIEffector", [&](SceneObject& o) {
        o.AddComponent<UIEffector>()._perfectText =
            overlay.object->GetComponent<OneshotAnimatedObject>();
    });
    Thrower& t = Ready();
    t.GetTransform().SetEulerAngles({0, -45, 0});
    SpinUp(t, GetParam().events);
    t.ThrowWeaponOnSpecificAngle();

    int shown = 0;
    // The template carries the same component, so the check for being active in the hierarchy is
    // what keeps it out of the count; otherwise the case expecting 0 would find one.
    for (auto& o : scene().Objects())
        if (o->GetComponent<OneshotAnimatedObject>() && o->ActiveInHierarchy()) ++shown;
    EXPECT_EQ(shown, GetParam().overlays);
}

// One event decides it: 199 give 497.5, just short of the limit, and 200 give exactly 500.
INSTANTIATE_TEST_SUITE_P(Speeds, PerfectRelease,
                         ::testing::Values(PerfectCase{199, 0}, PerfectCase{200, 1}));
