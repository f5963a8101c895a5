#include "engine/physics/Layers.h"
#include "tests/support/PhysicsTest.h"

#include <algorithm>

// A body at 40,000 units/second (10 km/s on the game's scale) moves 800 units a step here:
// only a continuous body meets what lies between two of its poses.
class ContinuousTest : public PhysicsTest {
protected:
    static constexpr float SPEED = 40000;

    SceneObject& SpawnFast(bool continuous, Vec3 at, Vec3 velocity) {
        const RigidbodyDef def{.useGravity = false, .velocity = velocity, .continuous = continuous};
        SceneObject& fast = SpawnBox("Fast", at, {.size = {1, 1, 2}}, &def);
        Record(fast, "fast");
        return fast;
    }
};

TEST_F(ContinuousTest, TriggersCrossedWithinOneStepEnterInTheUsualOrder) {
    SceneObject& near = SpawnBox("Near", {0, 0, 300}, {.size = {4, 4, 1}, .isTrigger = true});
    SceneObject& far = SpawnBox("Far", {0, 0, 500}, {.size = {4, 4, 1}, .isTrigger = true});
    // Debris does not touch the weapon: crossing it is no notice either.
    SceneObject& debris = SpawnBox("Debris", {0, 0, 400}, {.size = {4, 4, 1}, .isTrigger = true});
    debris.SetLayer(Layers::NameToLayer("Crashed"));
    Record(near, "near");
    Record(far, "far");
    Record(debris, "debris");

    for (bool continuous : {false, true}) {
        SCOPED_TRACE(continuous ? "continuous" : "discrete");
        contacts->notes.clear();
        SceneObject& fast = SpawnFast(continuous, {0, 0, 0}, {0, 0, SPEED});
        fast.SetLayer(Layers::NameToLayer("Weapon"));
        Step(3);
        EXPECT_GT(fast.GetTransform().Position().z, 1000) << "it flew on: triggers do not stop it";
        const std::vector<std::string> expected =
            continuous ? std::vector<std::string>{"near.Trigger(Fast)", "fast.Trigger(Near)",
                                                  "far.Trigger(Fast)", "fast.Trigger(Far)"}
                       : std::vector<std::string>{};
        EXPECT_EQ(contacts->Lines(), expected);
        scene().Destroy(fast);
        Step();
    }
}

TEST_F(ContinuousTest, TheGroundStopsAContinuousBodyWithAContact) {
    SceneObject& ground = SpawnBox("Ground", {0, -0.5f, 0}, {.size = {4000, 1, 4000}});
    Record(ground, "ground");
    // Steeply down at full speed: a discrete body is far below the ground after one step.
    const Vec3 velocity = Vec3{0, -1, 1}.Normalized() * SPEED;
    for (bool continuous : {false, true}) {
        SCOPED_TRACE(continuous ? "continuous" : "discrete");
        contacts->notes.clear();
        SceneObject& fast = SpawnFast(continuous, {0, 200, 0}, velocity);
        Step(4);
        if (continuous) {
            EXPECT_EQ(contacts->Lines(), (std::vector<std::string>{"ground.Collision(Fast)",
                                                                   "fast.Collision(Ground)"}));
            EXPECT_GT(fast.GetTransform().Position().y, -0.5f) << "not through the ground";
        } else {
            EXPECT_TRUE(contacts->notes.empty());
            EXPECT_LT(fast.GetTransform().Position().y, -100);
        }
        scene().Destroy(fast);
        Step();
    }
}

TEST_F(ContinuousTest, ASlideOverTheSeamOfTwoGroundBoxesGoesOnAsADiscreteOneDoes) {
    SpawnBox("Near", {0, -2, -50}, {.size = {20, 4, 100}});
    SpawnBox("Far", {0, -2, 50}, {.size = {20, 4, 100}});
    float reached[2] = {};
    for (bool continuous : {false, true}) {
        SCOPED_TRACE(continuous ? "continuous" : "discrete");
        const RigidbodyDef def{.velocity = {0, 0, 20}, .continuous = continuous};
        SceneObject& box = SpawnBox("Box", {0, 0.5f, -10}, {.size = {1, 1, 2}}, &def);
        Step(150);
        reached[continuous] = box.GetTransform().Position().z;
        EXPECT_GT(reached[continuous], 5) << "over the seam at z = 0";
        EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.05f);
        scene().Destroy(box);
        Step();
    }
    EXPECT_NEAR(reached[1], reached[0], 0.5f);
}

// A ground tile is long: its centre can lie far ahead of or behind a body landing on it, and a
// body coming down nearly straight must stop on its top either way, and not stay stuck when it
// starts a step partly inside.
TEST_F(ContinuousTest, ALandingFarFromTheTileCentreStopsOnTopAndALodgedBodyRisesOut) {
    SpawnBox("Tile", {0, -2, 0}, {.size = {60, 4, 2048}});
    for (float z : {-700.0f, -300.0f, 0.0f, 300.0f, 700.0f}) {
        SCOPED_TRACE(z);
        const RigidbodyDef def{.useGravity = false, .velocity = {0, -95, 9}, .continuous = true};
        SceneObject& box = SpawnBox("Fast", {0, 3, z}, {.size = {1, 1, 1}}, &def);
        Step(6);
        EXPECT_GT(box.GetTransform().Position().y, 0.4f) << "stopped on the top, y = 0";
        scene().Destroy(box);
        Step();
    }
    for (float z : {-700.0f, 700.0f}) {
        SCOPED_TRACE(z);
        const RigidbodyDef def{.continuous = true};
        SceneObject& box = SpawnBox("Lodged", {0, 0.2f, z}, {.size = {1, 1, 1}}, &def);
        Step(120);
        EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.05f) << "pushed out, at rest on top";
        scene().Destroy(box);
        Step();
    }
}

// The sweep first looks for anything at all in its path's box; what lies just inside that box
// must still be met, and what lies just outside it is passed by, as with the full sweep.
TEST_F(ContinuousTest, WhatGrazesThePathIsMetAndWhatClearsItIsPassed) {
    struct Case {
        float offset; // sideways, from the path's centre line to the wall's
        bool trigger;
        bool met;
    };
    // The fast box is 1 wide and the wall 4: they graze below 2.5 apart (a solid below 2.46,
    // where the swept box is kept inside the body's).
    const Case cases[] = {
        {0, false, true},      {2.42f, false, true}, {2.52f, false, false},
        {-2.42f, false, true}, {0, true, true},      {2.47f, true, true},
        {2.53f, true, false},  {-2.47f, true, true}, {-2.53f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << (c.trigger ? " trigger" : ""));
        contacts->notes.clear();
        SceneObject& wall =
            SpawnBox("Wall", {c.offset, 0, 400}, {.size = {4, 4, 1}, .isTrigger = c.trigger});
        Record(wall, "wall");
        SceneObject& fast = SpawnFast(true, {0, 0, 0}, {0, 0, SPEED});
        Step(2);
        // A graze slides by after its contact; only a head-on meeting keeps it at the wall.
        EXPECT_EQ(!contacts->notes.empty(), c.met);
        if (c.offset == 0) {
            EXPECT_EQ(fast.GetTransform().Position().z < 400, !c.trigger);
        }
        scene().Destroy(fast);
        scene().Destroy(wall);
        Step();
    }
}

// Each part of a body sweeps its own path: a gate on one part's path only is crossed, a wall on
// the other part's path stops the whole body, and then a gate beyond the wall is not crossed.
TEST_F(ContinuousTest, EachPartOfABodyMeetsWhatLiesOnItsOwnPath) {
    for (bool wall : {false, true}) {
        SCOPED_TRACE(wall ? "wall on the left path" : "no wall");
        contacts->notes.clear();
        SceneObject& gate = SpawnBox("Gate", {3, 0, 300}, {.size = {2, 4, 1}, .isTrigger = true});
        SceneObject& late = SpawnBox("Late", {3, 0, 600}, {.size = {2, 4, 1}, .isTrigger = true});
        SceneObject* block = wall ? &SpawnBox("Wall", {-3, 0, 450}, {.size = {2, 4, 1}}) : nullptr;
        Record(gate, "gate");
        Record(late, "late");
        const RigidbodyDef def{.useGravity = false, .velocity = {0, 0, SPEED}, .continuous = true};
        SceneObject& fast = Spawn("Fast", [&](SceneObject& o) { o.AddComponent<Rigidbody>(def); });
        for (float x : {-3.0f, 3.0f})
            SpawnBox(x < 0 ? "Left" : "Right", {x, 0, 0}, {.size = {1, 1, 2}}, nullptr,
                     &fast.GetTransform());
        Step(1);
        const std::vector<std::string> lines = contacts->Lines();
        auto has = [&](const char* line) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        EXPECT_TRUE(has("gate.Trigger(Right)"));
        EXPECT_EQ(has("late.Trigger(Right)"), !wall);
        EXPECT_FALSE(has("gate.Trigger(Left)"));
        EXPECT_EQ(fast.GetTransform().Position().z < 450, wall);
        scene().Destroy(fast);
        scene().Destroy(gate);
        scene().Destroy(late);
        if (block) scene().Destroy(*block);
        Step();
    }
}
