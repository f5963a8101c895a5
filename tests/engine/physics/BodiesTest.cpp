#include "tests/support/PhysicsTest.h"

#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"

#include <iterator>
#include <utility>
#include <vector>

namespace {
using BodiesTest = PhysicsTest;

RigidbodyDef Dynamic(bool gravity = true) { return {.useGravity = gravity}; }
} // namespace

TEST_F(BodiesTest, GravitySwitchDecidesWhetherABodyFalls) {
    RigidbodyDef on = Dynamic(true), off = Dynamic(false);
    SceneObject& falling = SpawnBox("Falling", {0, 10, 0}, {}, &on);
    SceneObject& floating = SpawnBox("Floating", {5, 10, 0}, {}, &off);
    Step(50); // one second
    EXPECT_NEAR(falling.GetTransform().Position().y, 10 - 9.81f / 2, 0.15f);
    EXPECT_EQ(floating.GetTransform().Position().y, 10);

    floating.GetComponent<Rigidbody>()->SetUseGravity(true);
    Step(10);
    EXPECT_LT(floating.GetTransform().Position().y, 10);
}

TEST_F(BodiesTest, KinematicBodyNeitherFallsNorIsPushedButPushes) {
    SpawnGround();
    RigidbodyDef kinematic{.isKinematic = true};
    RigidbodyDef dynamic = Dynamic(false);
    SceneObject& wall = SpawnBox("Wall", {0, 2, 0}, {}, &kinematic);
    SceneObject& ball = SpawnBox("Ball", {-3, 2, 0}, {}, &dynamic);
    ball.GetComponent<Rigidbody>()->SetVelocity({10, 0, 0});
    Step(30);
    EXPECT_EQ(wall.GetTransform().Position(), (Vec3{0, 2, 0}));
    EXPECT_LT(ball.GetTransform().Position().x, -0.9f); // stopped by the wall

    // Moving the kinematic body's transform moves the body, which shoves the dynamic one.
    for (int i = 0; i < 20; ++i) {
        wall.GetTransform().SetPosition({-0.1f * i, 2, 0});
        Step();
    }
    EXPECT_LT(ball.GetTransform().Position().x, -2.5f);
}

TEST_F(BodiesTest, KinematicBodyFollowsAParentThatTurns) {
    SceneObject& hand = Spawn("Hand");
    RigidbodyDef kinematic{.isKinematic = true};
    SceneObject& weapon = SpawnBox("Weapon", {2, 0, 0}, {}, &kinematic, &hand.GetTransform());
    RigidbodyDef still = Dynamic(false);
    SceneObject& target = SpawnBox("Target", {0, 0, 2.2f}, {}, &still);
    for (int i = 1; i <= 45; ++i) {
        hand.GetTransform().SetEulerAngles({0, -2.0f * i, 0}); // swings the weapon round to +z
        Step();
    }
    EXPECT_GT(target.GetTransform().Position().z, 2.4f); // hit by the swinging weapon

    // Let go: the body starts at rest wherever the hand left it and is simulated from then on.
    Rigidbody& body = *weapon.GetComponent<Rigidbody>();
    Vec3 released = weapon.GetTransform().Position();
    body.SetKinematic(false);
    weapon.GetTransform().SetParent(nullptr);
    EXPECT_EQ(body.Velocity(), Vec3{});
    body.SetVelocity({0, 0, 1});
    Step();
    EXPECT_NEAR(weapon.GetTransform().Position().z, released.z + 0.02f, 1e-3f);
    EXPECT_LT(weapon.GetTransform().Position().y, released.y);
}

TEST_F(BodiesTest, DirectWritesAndReparentingAreHonoured) {
    RigidbodyDef def = Dynamic(false);
    SceneObject& box = SpawnBox("Box", {0, 0, 0}, {}, &def);
    Rigidbody& body = *box.GetComponent<Rigidbody>();
    body.SetVelocity({0, 0, 5});
    Step();
    // A pull towards x = 0 written straight to the transform: kept, and the velocity too.
    box.GetTransform().SetPosition({3, 0, box.GetTransform().Position().z});
    Step();
    EXPECT_NEAR(box.GetTransform().Position().x, 3, 1e-5f);
    EXPECT_NEAR(box.GetTransform().Position().z, 0.2f, 1e-4f);
    EXPECT_EQ(body.Velocity(), (Vec3{0, 0, 5}));

    SceneObject& parent = Spawn("Parent");
    parent.GetTransform().SetPosition({1, 2, 3});
    parent.GetTransform().SetEulerAngles({0, 90, 0});
    Vec3 before = box.GetTransform().Position();
    box.GetTransform().SetParent(&parent.GetTransform());
    EXPECT_NEAR(Distance(box.GetTransform().Position(), before), 0, 1e-5f);
    Step();
    EXPECT_NEAR(Distance(box.GetTransform().Position(), before + Vec3{0, 0, 0.1f}), 0, 1e-4f);
}

TEST_F(BodiesTest, CollidersJoinTheNearestBodyAbove) {
    RigidbodyDef def = Dynamic(false);
    SceneObject& root = SpawnBox("Root", {0, 5, 0}, {}, &def);
    Rigidbody& body = *root.GetComponent<Rigidbody>();
    SceneObject& part = SpawnBox("Part", {1, 5, 0}, {}, nullptr, &root.GetTransform());
    BoxCollider& partCollider = *part.GetComponent<BoxCollider>();
    EXPECT_EQ(partCollider.AttachedRigidbody(), &body);
    // Two unit boxes side by side: the centre of mass sits between them.
    EXPECT_NEAR(Distance(body.WorldCenterOfMass(), {0.5f, 5, 0}), 0, 1e-5f);

    // A body added to the part at run time takes its collider over.
    Rigidbody& own = part.AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false});
    EXPECT_EQ(partCollider.AttachedRigidbody(), &own);
    EXPECT_NEAR(Distance(body.WorldCenterOfMass(), {0, 5, 0}), 0, 1e-5f);
    own.SetVelocity({0, 0, 1});
    Step(5);
    EXPECT_NEAR(part.GetTransform().Position().z, 0.1f, 1e-4f);
    EXPECT_EQ(root.GetTransform().Position().z, 0);

    // Without any body above, a collider is static.
    scene().Destroy(own);
    scene().Destroy(body);
    Step();
    EXPECT_EQ(partCollider.AttachedRigidbody(), nullptr);
    EXPECT_EQ(root.GetComponent<BoxCollider>()->AttachedRigidbody(), nullptr);
}

TEST_F(BodiesTest, InactiveCollidersLeaveTheWorldAndComeBack) {
    SceneObject& ground = SpawnGround();
    RigidbodyDef def;
    SceneObject& box = SpawnBox("Box", {0, 0.5f, 0}, {}, &def);
    Step(20);
    EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.02f);

    ground.SetActive(false);
    Step(20);
    float fallen = box.GetTransform().Position().y;
    EXPECT_LT(fallen, 0);

    ground.GetTransform().SetPosition({0, fallen - 1.0f, 0});
    ground.SetActive(true);
    Step(30);
    EXPECT_NEAR(box.GetTransform().Position().y, fallen, 0.05f); // landed on it again

    scene().Destroy(ground);
    Step(20);
    EXPECT_LT(box.GetTransform().Position().y, fallen - 0.5f);
}

TEST_F(BodiesTest, PhysicsStepsInScaledTime) {
    RigidbodyDef def;
    SceneObject& box = SpawnBox("Box", {0, 0, 0}, {}, &def);
    Rigidbody& body = *box.GetComponent<Rigidbody>();
    engine.GetTime().SetTimeScale(0.1f);
    engine.GetTime().SetFixedStep(0.002f); // the step scaled with the game: the same real-time rate
    Step(50);                              // one real second, a tenth of a second of game time
    EXPECT_NEAR(body.Velocity().y, -0.981f, 0.02f);
}

// Drag slows every way a body moves, unless its fall has a drag of its own: a body without
// drag on its fall comes down as if in a vacuum while its run and its climb are still held back.
TEST_F(BodiesTest, AFallDragOfItsOwnHoldsBackOnlyTheFall) {
    RigidbodyDef dragged{.useGravity = false, .drag = 2, .velocity = {10, 10, 0}};
    RigidbodyDef freeFall = dragged;
    freeFall.fallDrag = 0;
    Rigidbody& a = *SpawnBox("Dragged", {0, 0, 0}, {}, &dragged).GetComponent<Rigidbody>();
    Rigidbody& b = *SpawnBox("FreeFall", {0, 0, 10}, {}, &freeFall).GetComponent<Rigidbody>();
    Step(10);
    for (Rigidbody* r : {&a, &b}) {
        EXPECT_LT(r->Velocity().x, 10) << "the run is held back";
        EXPECT_LT(r->Velocity().y, 10) << "and the climb";
    }
    EXPECT_EQ(a.Velocity(), b.Velocity()) << "the same while climbing";

    a.SetVelocity({10, -10, 0});
    b.SetVelocity({10, -10, 0});
    Step(10);
    EXPECT_GT(a.Velocity().y, -10) << "drag holds back the fall";
    EXPECT_FLOAT_EQ(b.Velocity().y, -10) << "no drag on the fall";
    EXPECT_FLOAT_EQ(b.Velocity().x, a.Velocity().x);
}

// What a collider is, changed on its own after quiet steps (no body or collider coming or
// going that would make the physics look anyway), counts from the next step: a box resting on
// a slab starts to fall once the slab leaves, turns trigger, loses its collider, stops meeting
// the box's layer or is put under the box itself.
TEST_F(BodiesTest, AChangeMadeAloneAfterQuietStepsIsSeen) {
    using Change = void (*)(Scene&, SceneObject & slab, SceneObject & box);
    const std::pair<const char*, Change> cases[] = {
        {"deactivated", [](Scene&, SceneObject& slab, SceneObject&) { slab.SetActive(false); }},
        {"turned trigger",
         [](Scene&, SceneObject& slab, SceneObject&) {
             slab.GetComponent<BoxCollider>()->SetTrigger(true);
         }},
        {"collider destroyed",
         [](Scene& scene, SceneObject& slab, SceneObject&) {
             scene.Destroy(*slab.GetComponent<BoxCollider>());
         }},
        {"layer", [](Scene&, SceneObject&,
                     SceneObject& box) { box.SetLayer(Layers::NameToLayer("Crashed")); }},
        {"put under the box",
         [](Scene&, SceneObject& slab, SceneObject& box) {
             slab.GetTransform().SetParent(&box.GetTransform());
         }},
    };
    const RigidbodyDef def = Dynamic();
    std::vector<std::pair<SceneObject*, SceneObject*>> placed;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float x = 10.0f * static_cast<float>(i);
        SceneObject& slab = SpawnBox("Slab", {x, 0, 0}, {.size = {4, 0.5f, 4}});
        slab.SetLayer(Layers::NameToLayer("Weapon"));
        placed.push_back(
            {&slab, &SpawnBox("Box", {x, 0.5f, 0}, {.size = {0.5f, 0.5f, 0.5f}}, &def)});
    }
    Step(20);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SceneObject& box = *placed[i].second;
        ASSERT_NEAR(box.GetTransform().Position().y, 0.5f, 0.02f) << cases[i].first;
        cases[i].second(scene(), *placed[i].first, box);
        Step(8); // short: the boxes still waiting must not fall asleep
        EXPECT_LT(box.GetTransform().Position().y, 0.45f) << cases[i].first;
    }
}

// A body awake but still (no gravity, no speed), which Bullet leaves exactly where it is step
// after step, takes a change made to it or above it after quiet steps: its transform shows the
// change, and the simulation carries on from there.
TEST_F(BodiesTest, AStillAwakeBodyTakesChangesToItsPose) {
    using Change = void (*)(SceneObject & holder, SceneObject & other, SceneObject & box);
    struct Case {
        const char* name;
        Change change;
        Vec3 moved; // where the box's world position goes, from where it was
    };
    const Case cases[] = {
        {"written by hand",
         [](SceneObject&, SceneObject&, SceneObject& box) {
             box.GetTransform().SetPosition(box.GetTransform().Position() + Vec3{0, 2, 0});
         },
         {0, 2, 0}},
        {"holder moved",
         [](SceneObject& holder, SceneObject&, SceneObject&) {
             holder.GetTransform().SetPosition(holder.GetTransform().Position() + Vec3{0, 0, 3});
         },
         {0, 0, 3}},
        {"put under another holder, local pose kept",
         [](SceneObject&, SceneObject& other, SceneObject& box) {
             box.GetTransform().SetParent(&other.GetTransform(), false);
         },
         {0, 4, 0}},
    };
    const RigidbodyDef still = Dynamic(false);
    struct Placed {
        SceneObject *holder, *other, *box;
        Vec3 start;
    };
    std::vector<Placed> placed;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Vec3 at{10.0f * static_cast<float>(i), 1, 0};
        SceneObject& holder =
            Spawn("Holder", [&](SceneObject& o) { o.GetTransform().SetPosition(at); });
        SceneObject& other = Spawn("Other", [&](SceneObject& o) {
            o.GetTransform().SetPosition(at + Vec3{0, 4, 0});
        });
        SceneObject& box = SpawnBox("Box", at + Vec3{1, 0, 0}, {}, &still, &holder.GetTransform());
        placed.push_back({&holder, &other, &box, at + Vec3{1, 0, 0}});
    }
    Step(20);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Placed& p = placed[i];
        ASSERT_EQ(p.box->GetTransform().Position(), p.start) << cases[i].name;
        cases[i].change(*p.holder, *p.other, *p.box);
        Step(5);
        const Vec3 there = p.start + cases[i].moved;
        EXPECT_NEAR(Distance(p.box->GetTransform().Position(), there), 0, 1e-4f) << cases[i].name;
        // Set off upwards: it leaves from where its transform says it is.
        p.box->GetComponent<Rigidbody>()->SetVelocity({0, 5, 0});
        Step(10);
        EXPECT_NEAR(Distance(p.box->GetTransform().Position(), there + Vec3{0, 1, 0}), 0, 1e-3f)
            << cases[i].name;
    }
}
