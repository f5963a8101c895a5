/*
 * Checks how the main camera chases a target, using hidden template cameras as the source of
 * offset, angles and field of view. A follow call only picks the goal; the frames stepped
 * afterwards close 5% of the remaining gap each, in real time. The title cut is the exception: it
 * sets the whole pose at once and ends the chase. The fixture builds the main camera, three
 * templates and a target, with positions chosen so that the goals can be worked out by hand.
 */
#include "game/feedback/TargetFollowCamera.h"
#include "engine/core/Time.h"

#include "tests/support/SceneTest.h"
#include "tests/support/Vec3Near.h"

#include <cmath>

namespace {
float Yaw(const Camera& c) { return c.GetTransform().EulerAngles().y; }
} // namespace

class TargetFollowCameraTest : public SceneTest {
protected:
    TargetFollowCameraTest() {
        // With a parent, `at` is a local offset; without one it is a world position. The human
        // template needs the first form, as its rig stands far away at (100, 50, 100).
        auto camera = [&](const char* name, Vec3 at, Vec3 euler, float fov, Transform* parent) {
            SceneObject& o = Spawn(name, {}, parent);
            if (parent)
                o.GetTransform().SetLocalPosition(at);
            else
                o.GetTransform().SetPosition(at);
            o.GetTransform().SetEulerAngles(euler);
            return Ref<Camera>(o.AddComponent<Camera>(CameraDef{.fieldOfView = fov}));
        };
        main = camera("Main", {0, 1, -3}, {0, 10, 0}, 60, nullptr);
        // The human template hangs under a turned rig: only its local offset counts.
        SceneObject& rig = Spawn("Rig");
        rig.GetTransform().SetPosition({100, 50, 100});
        rig.GetTransform().SetEulerAngles({0, 90, 0});
        follow = &Spawn("Camera").AddComponent<TargetFollowCamera>();
        follow->_mainCamera = main;
        follow->_titleCamera = camera("Title", {0, 10, -20}, {20, 0, 0}, 50, nullptr);
        follow->_humanCamera = camera("Human", {0, 2, -5}, {10, 350, 0}, 40, &rig.GetTransform());
        follow->_weaponCamera = camera("Weapon", {0, 3, -8}, {15, 0, 0}, 70, nullptr);
        thrower = &Spawn("Thrower");
        thrower->GetTransform().SetPosition({5, 0, 3});
        thrower->GetTransform().SetEulerAngles({0, 45, 0}); // its own turn does not matter
        Step();
    }
    Vec3 MainPosition() const { return main->GetTransform().Position(); }

    Ref<Camera> main;
    TargetFollowCamera* follow = nullptr;
    SceneObject* thrower = nullptr;
};

TEST_F(TargetFollowCameraTest, TemplatesAreHiddenAndNothingMovesUntilAskedTo) {
    for (Camera* c :
         {follow->_titleCamera.Get(), follow->_humanCamera.Get(), follow->_weaponCamera.Get()})
        EXPECT_FALSE(c->GetObject().ActiveSelf());
    EXPECT_TRUE(main->GetObject().ActiveSelf());
    follow->FollowHuman(*thrower);
    EXPECT_THAT(MainPosition(), Vec3Near({0, 1, -3}, 1e-5f)); // a chase starts on the next frame
    Step(10);
    EXPECT_NE(MainPosition(), (Vec3{0, 1, -3}));
}

TEST_F(TargetFollowCameraTest, ChaseSettlesAtTheTargetPlusTheTemplatesLocalOffset) {
    follow->FollowHuman(*thrower);
    // After 600 frames 0.95^600 of the gap is left, practically nothing, so the tolerances below
    // only absorb float rounding.
    Step(600);
    EXPECT_THAT(MainPosition(),
                Vec3Near(Vec3{5, 2, -2}, 1e-3f)); // (5, 0, 3) + (0, 2, -5), world axes
    EXPECT_THAT(main->GetTransform().EulerAngles(), Vec3Near({10, 350, 0}, 0.05f));
    EXPECT_NEAR(main->FieldOfView(), 40, 1e-3);

    follow->FollowWeapon(*thrower);
    Step(600);
    // (5, 0, 3) + (0, 3, -8): the thrower's own 45 degree turn does not rotate the offset.
    EXPECT_THAT(MainPosition(), Vec3Near(Vec3{5, 3, -5}, 1e-3f));
    EXPECT_NEAR(main->FieldOfView(), 70, 1e-3);
}

TEST_F(TargetFollowCameraTest, EasingRunsOnRealTimeWhateverTheTimeScale) {
    for (float scale : {1.0f, 0.1f}) {
        SCOPED_TRACE(scale);
        // The cut puts both passes at the same start, (0, 10, -20), so each scale has the same gap
        // of (5, -7, 15) to close.
        follow->FollowTitleImmidiate();
        Time::SetTimeScale(scale);
        follow->FollowWeapon(*thrower);
        const Vec3 goal = Vec3{5, 3, -5};
        const Vec3 from = MainPosition();
        Step();
        // One frame adds (0.25, -0.35, 0.75), giving (0.25, 9.65, -19.25), at scale 0.1 just as at
        // 1.
        EXPECT_THAT(MainPosition(), Vec3Near(from + (goal - from) * 0.05f, 1e-4f)); // 3 x 1/60 s
        Step(59);
        // 0.95^60 of the gap is left after one real second.
        EXPECT_THAT(MainPosition(), Vec3Near(goal + (from - goal) * std::pow(0.95f, 60.0f), 1e-3f));
        Time::SetTimeScale(1);
    }
}

TEST_F(TargetFollowCameraTest, EachAngleTurnsTheShorterWay) {
    // Camera at 10 degrees of yaw, the human template at 350: through 0, never via 180.
    follow->FollowHuman(*thrower);
    Step();
    EXPECT_NEAR(Yaw(*main), 9, 1e-3); // 10 + (-20) x 0.05
    for (int i = 0; i < 300; ++i) {
        Step();
        const float yaw = Yaw(*main);
        // Yaw falls from 10 to 0 and then reads on from just under 360 down to 350, so the short
        // way leaves two allowed ranges.
        ASSERT_TRUE(yaw <= 10 || yaw >= 350) << "yaw " << yaw << " at frame " << i;
    }
    EXPECT_NEAR(DeltaAngle(Yaw(*main), 350), 0, 0.1);
}

TEST_F(TargetFollowCameraTest, TitleCutJumpsAtOnceAndStopsTheChase) {
    follow->FollowWeapon(*thrower);
    Step(30);
    follow->FollowTitleImmidiate();
    EXPECT_THAT(MainPosition(), Vec3Near({0, 10, -20}, 1e-5f));
    EXPECT_THAT(main->GetTransform().EulerAngles(), Vec3Near({20, 0, 0}, 1e-3f));
    EXPECT_FLOAT_EQ(main->FieldOfView(), 50);
    EXPECT_FALSE(follow->IsFollowing());
    // More frames after the cut would show any easing still pulling towards the weapon goal.
    Step(30);
    EXPECT_THAT(MainPosition(), Vec3Near({0, 10, -20}, 1e-5f));
}

TEST_F(TargetFollowCameraTest, DestroyedTargetLeavesTheCameraWhereItIs) {
    follow->FollowWeapon(*thrower);
    Step(20);
    scene().Destroy(*thrower);
    // Taken after the destroy call but before the next frame, so a move made by any later frame
    // shows up.
    const Vec3 at = MainPosition();
    Step(30);
    EXPECT_THAT(MainPosition(), Vec3Near(at, 1e-5f));
    EXPECT_TRUE(follow->IsFollowing()) << "paused until the next follow call";
}
