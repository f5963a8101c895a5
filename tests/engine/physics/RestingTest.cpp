#include "tests/support/PhysicsTest.h"

#include <string>
#include <utility>

// Bodies at rest on the ground under a push every frame, as the weapon's own gravity gives.

namespace {
// The weapon's own gravity: a velocity change every frame, between physics steps.
class FrameGravity final : public Component {
protected:
    void Update() override {
        if (Rigidbody* rb = GetComponent<Rigidbody>())
            rb->AddForce({0, -25 * GetTime().DeltaTime(), 0}, ForceMode::VelocityChange);
    }
};

// Frames at 60 a second over physics steps of 0.02 s, as in the game: now and then two of the
// velocity changes fall into one step.
class RestingTest : public SceneTest {
protected:
    RestingTest() {
        // A course tile: long and thick, its top at y = 0.
        Spawn("Tile", [](SceneObject& o) {
            o.GetTransform().SetPosition({0, 0, 1024});
            o.AddComponent<BoxCollider>(
                BoxColliderDef{.center = {0, -2, 0}, .size = {120, 4, 2048}});
        });
    }

    // An engine block with a bar ahead of it, on its side on the tile, pressed down every frame.
    SceneObject& SpawnSaw(Vec3 velocity, bool continuous) {
        SceneObject& saw = Spawn("Saw", [&](SceneObject& o) {
            o.GetTransform().SetPosition(START);
            o.AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false,
                                                   .drag = 0.15f,
                                                   .angularDrag = 0.5f,
                                                   .velocity = velocity,
                                                   .continuous = continuous});
            o.AddComponent<FrameGravity>();
        });
        for (auto [at, size] : {std::pair{Vec3{0, 0, 0}, Vec3{1, 1, 1.4f}},
                                std::pair{Vec3{0, -0.3f, 1.9f}, Vec3{0.25f, 0.4f, 2.4f}}})
            Spawn(
                "Part",
                [&](SceneObject& o) {
                    o.GetTransform().SetLocalPosition(at);
                    o.AddComponent<BoxCollider>(BoxColliderDef{.size = size});
                },
                &saw.GetTransform());
        return saw;
    }

    static constexpr Vec3 START{0, 0.5f, 5};
};
} // namespace

// A weapon that slides to a stop on the ground must stay stopped: its play ends 2 s after its
// last strictly greater distance, and a slide that goes on by a hair a step never ends it.
TEST_F(RestingTest, ASlowSlideOnTheGroundStopsForGood) {
    struct Case {
        const char* name;
        Vec3 slide;
    };
    const Case cases[] = {
        {"forward", {0, 0, 2}}, {"sideways", {2, 0, 0}}, {"aslant", {1.4f, 0, 1.4f}}};
    for (bool continuous : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (continuous ? ", continuous" : ", discrete"));
            SceneObject& saw = SpawnSaw(c.slide, continuous);
            float best = 0;
            int lastBest = 0;
            for (int frame = 1; frame <= 1200; ++frame) {
                Step();
                const Vec3 p = saw.GetTransform().Position() - START;
                const float d = Vec3{p.x, 0, p.z}.Length();
                if (d > best) best = d, lastBest = frame;
            }
            EXPECT_GT(best, 0.1f) << "it slid";
            // The slide stops within a second; it may rest awake for two more before it sleeps.
            EXPECT_LT(lastBest, 200) << "still a new best after " << lastBest << " frames";
            EXPECT_NEAR(saw.GetTransform().Position().y, START.y, 0.01f) << "on the tile";
            scene().Destroy(saw);
            Step();
        }
}

// Resting under its pushes lets the body sleep; a push the ground does not hold wakes it.
TEST_F(RestingTest, APushTheGroundDoesNotHoldWakesASleepingBody) {
    struct Case {
        const char* name;
        Vec3 push;
        Vec3 moved; // the direction it must move in
    };
    const Case cases[] = {{"up", {0, 3, 0}, {0, 1, 0}},
                          {"sideways", {3, 0, 0}, {1, 0, 0}},
                          {"down and aslant", {0, -1, 2}, {0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& saw = SpawnSaw({}, true);
        Rigidbody& rb = *saw.GetComponent<Rigidbody>();
        Step(300);
        ASSERT_TRUE(rb.IsSleeping()) << "at rest for 5 s under its own gravity";
        const Vec3 rested = saw.GetTransform().Position();
        rb.AddForce(c.push, ForceMode::VelocityChange);
        Step(3);
        EXPECT_FALSE(rb.IsSleeping());
        EXPECT_GT(Dot(saw.GetTransform().Position() - rested, c.moved), 0.02f);
        scene().Destroy(saw);
        Step();
    }
}
