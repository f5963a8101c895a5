/*
 * Sends bodies into props that start as triggers and checks the break: one report to the weapon,
 * one burst, and pieces that fly off on the debris layer and turn solid a frame later. Both kinds
 * of prop are covered, the one that comes apart itself and the one that swaps an intact model for
 * a broken one. Tests step until IsCrashed() holds and look in that same frame, because trigger
 * state and velocities change with the next step.
 */
#include "tests/game/world/WorldScene.h"

namespace {
// What a piece looks like once broken: its own free body, the break's mass, gravity on, on the
// debris layer.
void ExpectLoosePiece(Collider& piece, const ProbeWeapon& weapon, int crashedLayer) {
    Rigidbody* body = piece.AttachedRigidbody();
    ASSERT_NE(body, nullptr) << piece.GetObject().Name();
    EXPECT_NE(body, weapon.Rb());
    EXPECT_FLOAT_EQ(body->Mass(), 0.1f);
    EXPECT_TRUE(body->UseGravity());
    EXPECT_EQ(piece.GetObject().Layer(), crashedLayer) << "on the debris layer at once";
    EXPECT_TRUE(piece.IsTrigger()) << "still a trigger in the frame of the break";
}

// The velocity the break gives a piece: the blast away from the weapon's origin (tipped up by
// the modifier, fading over radius 100) plus 1.4 times the weapon's velocity.
Vec3 BlastVelocity(Vec3 piece, Vec3 weaponAt, Vec3 weaponVelocity, float upwards) {
    // Lowering the blast origin by `upwards` is what tips the direction up. With the piece at the
    // origin, the weapon at z -1 and `upwards` 1, the difference is (0, 1, 1), or (0, 0.707,
    // 0.707) normalized.
    Vec3 dir = (piece - (weaponAt - Vec3::Up() * upwards)).Normalized();
    // The fade uses the distance to the real origin, not the lowered one. At speed 10 and distance
    // 1 the strength is 10 * 0.2 * 0.99 = 1.98, so that piece leaves at about (0, 1.4, 15.4).
    float strength = weaponVelocity.Length() * 0.2f * (1 - Distance(piece, weaponAt) / 100);
    return dir * strength + weaponVelocity * 1.4f;
}
} // namespace

class ObstructionTest : public WorldScene {};

TEST_F(ObstructionTest, OneModelBreaksOnceIntoItsOwnBodyAndGoesSolidNextFrame) {
    Obstruction& wall = SpawnObstruction();
    Collider& own = *wall.GetComponent<Collider>();
    EXPECT_TRUE(own.IsTrigger()) << "intact props let the weapon through";
    // The part cubes reach 0.2 ahead of the body, to z -0.8, and the wall's face is at z -0.5, so
    // the weapon starts clear and has 0.3 units to fly.
    ProbeWeapon& weapon = SpawnWeapon({0, 0, -1}, {0, 0, 10});

    ASSERT_TRUE(StepUntil([&] { return wall.IsCrashed(); }));
    ASSERT_EQ(weapon.reports.size(), 1u);
    EXPECT_EQ(weapon.reports[0].other, &own) << "the first collider is reported";
    Collider* hit = weapon.reports[0].child;
    // Both parts cross the face in the same step, and which of them is handled first is left open.
    EXPECT_TRUE(hit == &Part(weapon, 0) || hit == &Part(weapon, 1));

    ExpectLoosePiece(own, weapon, crashedLayer);
    // The three are the body, the box and the Obstruction given at spawn; a body added by the
    // break would make four.
    EXPECT_EQ(wall.GetObject().Components().size(), 3u) << "no second body on the first piece";
    std::vector<SceneObject*> bursts = Bursts(wall.GetObject());
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_TRUE(bursts[0]->ActiveInHierarchy());
    // The burst belongs at the point of the entering part's bounds nearest to the wall's origin.
    EXPECT_THAT(bursts[0]->GetTransform().Position(),
                Vec3Near(hit->ClosestPointOnBounds({0, 0, 0}), 1e-3f));

    Step();
    EXPECT_FALSE(own.IsTrigger()) << "solid one frame after the break";
    Step(10);
    EXPECT_EQ(weapon.reports.size(), 1u) << "broken props ignore the weapon";
    EXPECT_EQ(Bursts(wall.GetObject()).size(), 1u);
}

TEST_F(ObstructionTest, EveryFurtherPieceGetsABodyOfItsOwn) {
    Obstruction& wall = SpawnObstruction(2);
    ASSERT_EQ(wall.Colliders().size(), 3u);
    ProbeWeapon& weapon = SpawnWeapon({0, 0, -1}, {0, 0, 10});

    ASSERT_TRUE(StepUntil([&] { return wall.IsCrashed(); }));
    Rigidbody* first = wall.Colliders()[0]->AttachedRigidbody();
    // The first piece keeps the body the prop was spawned with, so the loop below starts at 1.
    EXPECT_EQ(first, wall.GetComponent<Rigidbody>());
    for (size_t i = 1; i < 3; ++i) {
        Collider& piece = *wall.Colliders()[i];
        // A piece without a body of its own would be attached to the root's body while
        // GetComponent finds none, so the two would differ.
        EXPECT_EQ(piece.AttachedRigidbody(), piece.GetComponent<Rigidbody>()) << "own body";
        ExpectLoosePiece(piece, weapon, crashedLayer);
    }
    Step();
    for (const Ref<Collider>& c : wall.Colliders()) EXPECT_FALSE(c->IsTrigger());
}

TEST_F(ObstructionTest, TwoModelsSwapInTheStepOfTheBreakAndOnlyTheBrokenOneFlies) {
    ObstructionFirm& firm = SpawnFirm();
    // Half a unit further back than in the one-model tests, so that the step below can set up the
    // models before the weapon arrives.
    ProbeWeapon& weapon = SpawnWeapon({0, 0, -1.5f}, {0, 0, 10});
    Step();
    EXPECT_TRUE(firm._normalRoot->ActiveInHierarchy());
    EXPECT_FALSE(firm._crashedRoot->ActiveSelf()) << "the broken model waits hidden";
    ASSERT_EQ(firm.CrashedColliders().size(), 2u) << "hidden pieces are gathered";
    Collider& intact = *firm.NormalColliders().at(0);

    ASSERT_TRUE(StepUntil([&] { return firm.IsCrashed(); }));
    EXPECT_FALSE(firm._normalRoot->ActiveSelf());
    EXPECT_TRUE(firm._crashedRoot->ActiveInHierarchy());
    ASSERT_EQ(weapon.reports.size(), 1u);
    EXPECT_EQ(weapon.reports[0].other, &intact) << "the intact model's first collider";
    for (const Ref<Collider>& piece : firm.CrashedColliders())
        ExpectLoosePiece(*piece, weapon, crashedLayer);
    // Piece1 is spawned without a body, so one found here was added by the break.
    EXPECT_NE(firm.CrashedColliders()[1]->GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(intact.GetObject().Layer(), Layers::Default) << "the intact model stays as it was";
    EXPECT_EQ(Bursts(firm.GetObject()).size(), 1u);

    Step();
    for (const Ref<Collider>& piece : firm.CrashedColliders()) EXPECT_FALSE(piece->IsTrigger());
}

TEST_F(ObstructionTest, PiecesLeaveWithTheBlastPlusTheWeaponsVelocity) {
    struct Case {
        const char* name;
        bool firm;
        Vec3 velocity;
        // The two kinds of prop tip their blast by different amounts, so the expected value goes
        // with the case.
        float upwards;
    };
    const Case cases[] = {
        {"one model", false, {0, 0, 10}, 1.0f},
        {"two models", true, {0, 0, 10}, 0.8f},
        {"diagonal", false, {3, 4, 12}, 1.0f},
        {"weapon at rest", false, {0, 0, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These three hide which kind of prop was spawned, so that the flight and the checks below
        // are shared.
        SceneObject* root = nullptr;
        std::vector<Ref<Collider>> pieces;
        std::function<bool()> crashed;
        if (c.firm) {
            ObstructionFirm& firm = SpawnFirm();
            Step(); // its models are set up on the first frame
            root = &firm.GetObject();
            pieces = firm.CrashedColliders();
            crashed = [&firm] { return firm.IsCrashed(); };
        } else {
            Obstruction& wall = SpawnObstruction(1);
            root = &wall.GetObject();
            pieces = wall.Colliders();
            crashed = [&wall] { return wall.IsCrashed(); };
        }
        // A resting weapon is placed inside; a moving one arrives from in front.
        Vec3 start = c.velocity == Vec3::Zero() ? Vec3{0, 0, 0} : c.velocity.Normalized() * -1.2f;
        // For {3, 4, 12}, of length 13, the start is about (-0.28, -0.37, -1.11), which still
        // leaves the parts in front of the wall's face at z -0.5.
        ProbeWeapon& weapon = SpawnWeapon(start, c.velocity);
        ASSERT_TRUE(StepUntil(crashed));
        // The blast comes from the origin of the part that entered.
        const Vec3 weaponAt = weapon.reports.at(0).child->GetTransform().Position();
        for (const Ref<Collider>& piece : pieces) {
            // Read in the frame of the break: the pieces have gravity on by now, so a further step
            // would change the velocities. With the weapon at rest the strength and the added
            // velocity are both zero, so the pieces must stay still.
            Rigidbody& body = *piece->AttachedRigidbody();
            EXPECT_THAT(body.Velocity(), Vec3Near(BlastVelocity(body.WorldCenterOfMass(), weaponAt,
                                                                c.velocity, c.upwards),
                                                  1e-3f));
        }
        // Both go before the next case, which spawns its prop at the same place.
        scene().Destroy(weapon.GetObject());
        scene().Destroy(*root);
        Step();
    }
}

TEST_F(ObstructionTest, OnlyTheWeaponBreaksAndOnlyItsOwnBodyIsReported) {
    struct Case {
        const char* name;
        std::function<SceneObject&(Scene&)> spawn;
        bool breaks;
    };
    // Returns a spawner instead of an object, since each case needs its intruder in the scene only
    // when its turn comes. The outer lambda copies its captures because it outlives this call; the
    // inner one runs during Spawn and may refer to them.
    auto box = [](const char* name, int layer, auto addMore) {
        return [=](Scene& s) -> SceneObject& {
            return s.Spawn(name, [&](SceneObject& o) {
                o.SetLayer(layer);
                o.GetTransform().SetPosition({0, 0, -1});
                o.AddComponent<Rigidbody>(
                    RigidbodyDef{.useGravity = false, .velocity = {0, 0, 10}});
                o.AddComponent<BoxCollider>(BoxColliderDef{.size = {0.4f, 0.4f, 0.4f}});
                addMore(o);
            });
        };
    };
    const int crashed = Layers::NameToLayer("Crashed");
    // The first two cases carry no ThrowedObectPart and pass through. The third has the part
    // component but no weapon to report to, and that part alone is enough for a break.
    const Case cases[] = {
        {"debris of another prop", box("Debris", crashed, [](SceneObject&) {}), false},
        {"a plain body", box("Ball", Layers::Default, [](SceneObject&) {}), false},
        {"weapon part with no weapon above it",
         box("Stray", Layers::Default, [](SceneObject& o) { o.AddComponent<ThrowedObectPart>(); }),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Obstruction& wall = SpawnObstruction();
        SceneObject& intruder = c.spawn(scene());
        Step(20); // well through the wall
        EXPECT_EQ(wall.IsCrashed(), c.breaks);
        EXPECT_EQ(Bursts(wall.GetObject()).size(), c.breaks ? 1u : 0u);
        // An unbroken wall must also have kept its layer, not just its crashed flag.
        EXPECT_EQ(wall.GetComponent<Collider>()->GetObject().Layer(),
                  c.breaks ? crashed : Layers::Default);
        scene().Destroy(intruder);
        scene().Destroy(wall.GetObject());
        Step();
    }
}

TEST_F(ObstructionTest, TwoWeaponCollidersInOneStepGiveOneBreak) {
    Obstruction& wall = SpawnObstruction();
    // The parts span x -0.5 to -0.1 and 0.1 to 0.5, so both meet the wall's 1-unit face.
    ProbeWeapon& weapon = SpawnWeapon({0, 0, -1}, {0, 0, 10});
    // Both parts sit side by side across the flight, so they enter in the same step.
    ASSERT_TRUE(StepUntil([&] { return wall.IsCrashed(); }));
    EXPECT_EQ(weapon.reports.size(), 1u);
    EXPECT_EQ(Bursts(wall.GetObject()).size(), 1u);
    // A second break put off to a later step would show up here as another report.
    Step(5);
    EXPECT_EQ(weapon.reports.size(), 1u);
}
