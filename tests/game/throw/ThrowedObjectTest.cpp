/*
 * Checks a chainsaw once it has left the hand: its own gravity, the sideways pull to a centre
 * line, what a contact changes, and the fuel that feeds its boost. The fixture builds one with a
 * dynamic body, and the tests switch one effect on at a time, so velocity or position after a
 * known number of 60 Hz frames can be worked out by hand. The fuel tests go from a full tank
 * through an empty one to none at all. The last one repeats the sums in slow motion to tell game
 * time from frame count.
 */
#include "game/throw/ThrowedObject.h"

#include "game/world/Ground.h"
#include "tests/game/throw/ThrowScene.h"

#include <vector>

class ThrowedObjectTest : public ThrowScene {
protected:
    // A chainsaw already out of the hand (dynamic body) at `at`, after its first frame.
    Chainsaw& Flying(Vec3 at) {
        Template tooth = MakeEffectTemplate("ToothSpark");
        Template body = MakeEffectTemplate("BodySpark");
        Chainsaw* saw = Spawn("Chainsaw", [&](SceneObject& o) {
                            o.GetTransform().SetPosition(at);
                            BuildChainsaw(o, tooth, body, false);
                        }).GetComponent<Chainsaw>();
        Step();
        return *saw;
    }

    // A wide static slab whose top is at y = 0; marked as ground when asked.
    SceneObject& Floor(bool ground) {
        Template sand = MakeEffectTemplate("Sand");
        return Spawn(ground ? "Ground" : "Floor", [&](SceneObject& o) {
            o.GetTransform().SetPosition({0, -0.5f, 0});
            o.AddComponent<BoxCollider>(BoxColliderDef{.center = {}, .size = {40, 1, 40}});
            // The name given above matters as much as the component: Contact waits for it in the
            // log, as "c: Ground" or "c: Floor".
            if (ground) o.AddComponent<Ground>()._sandEffPref = sand;
        });
    }

    static float Seconds(int frames) { return static_cast<float>(frames) / 60.0f; }
};

TEST_F(ThrowedObjectTest, OwnGravityOnlyOnceSwitchedOn) {
    Chainsaw& saw = Flying({0, 50, 0});
    EXPECT_FALSE(saw.Rb()->UseGravity()); // the engine's gravity is off for good
    Step(30);
    EXPECT_EQ(saw.Rb()->Velocity(), Vec3::Zero());

    saw.SetGravity(true);
    Step(60);
    // Gravity here is speed gained per second, so 60 frames, one second, give 0.49 downwards.
    EXPECT_NEAR(saw.Rb()->Velocity().y, -0.49f * 1.0f, 1e-3f);
}

struct ContactCase {
    const char* name;
    bool ground;
};

class Contact : public ThrowedObjectTest, public ::testing::WithParamInterface<ContactCase> {};

// Falling onto the floor while pulled toward x = 0: only the ground switches gravity, hides the
// speed lines and ends the pull.
TEST_P(Contact, OnlyTheGroundEndsTheFirstFlightPhase) {
    const bool ground = GetParam().ground;
    Floor(ground);
    Chainsaw& saw = Flying({3, 1, 0});
    // The slabs' undersides start 0.9 above the floor, so at about 4 units a second contact comes
    // after some 14 frames, well inside the limit of 60.
    saw.Rb()->SetVelocity({0, -4, 0});
    saw.SetGravity(true);
    saw.PlayConcentratedLinework();
    saw.ReviceToCenter(0);

    for (int i = 0; i < 60 && !log.Contains(LogLevel::Info, ground ? "c: Ground" : "c: Floor"); ++i)
        Step();
    ASSERT_TRUE(log.Contains(LogLevel::Info, ground ? "c: Ground" : "c: Floor"));
    EXPECT_EQ(saw.IsAfterGroundCollision(), ground);
    EXPECT_FLOAT_EQ(saw.Gravity(), ground ? -0.98f : -0.49f);
    EXPECT_EQ(saw._concentratedLineworkEff->GetObject().ActiveSelf(), !ground);

    // By contact the pull has brought x from 3 to about 2.4. Twenty more frames would take off
    // roughly 0.7, so a drop of 0.3 proves it still runs, and a drop under 0.001 proves it has
    // ended.
    const float x = saw.GetTransform().Position().x;
    Step(20);
    if (ground) {
        EXPECT_NEAR(saw.GetTransform().Position().x, x, 1e-3f);
    } else {
        EXPECT_LT(saw.GetTransform().Position().x, x - 0.3f);
    }

    // Lifted clear again, it falls with the gravity of its phase.
    saw.GetTransform().SetPosition({0, 30, 0});
    // Clearing the speed of the fall and bounce leaves gravity alone to act: half a second gives
    // -0.49 after the ground, -0.245 after a plain floor.
    saw.Rb()->SetVelocity(Vec3::Zero());
    Step(30);
    EXPECT_NEAR(saw.Rb()->Velocity().y, saw.Gravity() * 0.5f, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(Floors, Contact,
                         ::testing::Values(ContactCase{"Ground", true},
                                           ContactCase{"NotGround", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThrowedObjectTest, CentrePullMovesOnlyXByTheFrameTime) {
    Chainsaw& saw = Flying({4, 10, 7});
    saw.ReviceToCenter(0); // the first step runs now
    float expectedX = 4 * (1 - Seconds(1));
    for (int frame = 0; frame < 60; ++frame) {
        const Vec3 p = saw.GetTransform().Position();
        ASSERT_NEAR(p.x, expectedX, 1e-3f) << "frame " << frame;
        ASSERT_NEAR(p.y, 10, 1e-5f);
        ASSERT_NEAR(p.z, 7, 1e-5f);
        Step();
        // Each frame removes 1/60 of what is left, so x goes 4, 3.933, 3.868 and nears the centre
        // without crossing it. The y check also relies on gravity not being switched on here.
        expectedX *= 1 - Seconds(1);
    }
}

TEST_F(ThrowedObjectTest, ALevelOneTankLastsTwelveAndAHalfGameSeconds) {
    Chainsaw& saw = Flying({0, 50, 0});
    std::vector<float> rates;
    // Subscribing delivers the current rate at once, which is why the list already holds one entry
    // before a tank is set.
    Subscription meter = saw.OnChangedFuelRate().Subscribe([&](float r) { rates.push_back(r); });
    ASSERT_EQ(rates, std::vector<float>{0}); // no tank yet: 0, not 0/0
    saw.SetFuelByLevel(1);
    EXPECT_FLOAT_EQ(saw.TotalFuel(), 1.25f);
    EXPECT_EQ(rates.back(), 1);

    saw.BoostOn();
    EXPECT_TRUE(saw._boostEffs[0]->IsPlaying());
    int frames = 0;
    // Burning 0.1 a second, 1.25 of fuel lasts 12.5 s or 750 frames. The cap of 2000 keeps a boost
    // that fails to end from hanging the test.
    while (saw.IsBoosting() && frames < 2000) {
        Step();
        ++frames;
    }
    // Off in the frame in which the fuel reached 0 (float sums may need one frame more), and
    // that frame still pushed.
    EXPECT_NEAR(Seconds(frames), 12.5f, Seconds(1) + 1e-3f);
    EXPECT_LE(saw.CurrentFuel(), 0);
    // Each boosted frame adds a flat 0.1 upwards, about 75 over the whole tank. With gravity left
    // off, nothing is subtracted.
    EXPECT_NEAR(saw.Rb()->Velocity().y, 0.1f * frames, 1e-2f);
    EXPECT_FALSE(saw._boostEffs[0]->IsPlaying());
    EXPECT_LE(rates.back(), 0);
}

TEST_F(ThrowedObjectTest, APressOnAnEmptyTankGivesOneMoreBurnAndPush) {
    Chainsaw& saw = Flying({0, 50, 0});
    saw.SetFuelByLevel(1);
    saw.BoostOn();
    while (saw.IsBoosting()) Step();
    const float fuel = saw.CurrentFuel();
    const float vy = saw.Rb()->Velocity().y;

    // A tank that has run dry still accepts a press, unlike one that was never filled (see
    // NoTankNoBoost). The boost ends only after that frame's burn and push, so fuel drops a
    // further 0.1/60 below zero.
    saw.BoostOn();
    EXPECT_TRUE(saw.IsBoosting());
    Step();
    EXPECT_FALSE(saw.IsBoosting());
    EXPECT_NEAR(saw.CurrentFuel(), fuel - 0.1f * Seconds(1), 1e-6f);
    EXPECT_NEAR(saw.Rb()->Velocity().y, vy + 0.1f, 1e-4f);
    Step(5);
    EXPECT_NEAR(saw.Rb()->Velocity().y, vy + 0.1f, 1e-4f);
}

TEST_F(ThrowedObjectTest, NoTankNoBoost) {
    Chainsaw& saw = Flying({0, 50, 0});
    saw.BoostOn();
    EXPECT_FALSE(saw.IsBoosting());
    Step(3);
    EXPECT_EQ(saw.Rb()->Velocity(), Vec3::Zero());
    EXPECT_FLOAT_EQ(ThrowedObject::CalcFuelFromLevel(5), 1.45f);
}

TEST_F(ThrowedObjectTest, InSlowMotionGravityAndBurnFollowGameTimeButThePushDoesNot) {
    Chainsaw& saw = Flying({0, 50, 0});
    Spawn("TimeScaler", [](SceneObject& o) { o.AddComponent<TimeScaler>(); });
    Step();
    TimeScaler::Instance(engine.GetScene())->Slow(0.1f, 1);
    saw.SetFuelByLevel(1);
    saw.SetGravity(true);
    saw.BoostOn();
    Step(30);
    // Thirty frames are 0.5 s of real time but 0.05 s of game time, so 0.005 of fuel is burnt and
    // 1.245 is left.
    EXPECT_NEAR(saw.CurrentFuel(), 1.25f - 0.1f * 30 * Seconds(1) * 0.1f, 1e-5f);
    // The push keeps its full 0.1 a frame, 3 in all, while gravity takes only 0.0245, giving about
    // 2.9755.
    EXPECT_NEAR(saw.Rb()->Velocity().y, 30 * (0.1f - 0.49f * Seconds(1) * 0.1f), 2e-3f);
}
