/*
 * Drops weapons and loose boxes onto a Ground and checks what each landing causes: contacts of a
 * weapon's parts are reported to the weapon and leave sand bursts, while other bodies land
 * silently. The fixture gives the ground a burst template named "Sand", and the tests find its
 * copies by that name. Contacts come out of the physics step, so a test must step the scene before
 * it looks.
 */
#include "game/world/Ground.h"

#include "tests/game/world/WorldScene.h"

class GroundTest : public WorldScene {
protected:
    GroundTest() {
        ground = SpawnGround().AddComponent<Ground>();
        ground->_sandEffPref = MakeBurstTemplate("Sand");
    }
    // The sand bursts at the top level of the scene.
    std::vector<SceneObject*> Sand() {
        std::vector<SceneObject*> out;
        // The template carries the same name but is made under the templates holder, so the test
        // for no parent keeps it out.
        for (auto& o : scene().Objects())
            if (o->Name() == "Sand" && !o->GetTransform().Parent() && !o->IsDestroyed())
                out.push_back(o.get());
        return out;
    }
    Ref<Ground> ground;
};

TEST_F(GroundTest, EveryWeaponContactIsReportedWithASandBurstAtTheWeaponsBody) {
    // Level, so both parts touch down in the same step: two contacts.
    ProbeWeapon& weapon = SpawnWeapon({0, 1, 0}, {0, -5, 0});
    ASSERT_TRUE(StepUntil([&] { return !weapon.reports.empty(); }));
    Collider& own = *ground->GetComponent<Collider>();
    ASSERT_EQ(weapon.reports.size(), 2u);
    EXPECT_EQ(weapon.reports[0].child, &Part(weapon, 0));
    EXPECT_EQ(weapon.reports[1].child, &Part(weapon, 1));
    std::vector<SceneObject*> sand = Sand();
    ASSERT_EQ(sand.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(weapon.reports[i].other, &own);
        EXPECT_TRUE(sand[i]->ActiveInHierarchy());
        EXPECT_THAT(sand[i]->GetTransform().Position(),
                    Vec3Near(weapon.GetTransform().Position(), 1e-3f));
    }
    Step(10);
    EXPECT_EQ(weapon.reports.size(), 2u) << "resting on the ground is no new contact";

    // Up again and down a second time, further along.
    weapon.GetTransform().SetPosition({3, 1, 2});
    weapon.Rb()->SetVelocity({0, -5, 0});
    ASSERT_TRUE(StepUntil([&] { return weapon.reports.size() > 2; }));
    ASSERT_EQ(weapon.reports.size(), 4u);
    sand = Sand();
    ASSERT_EQ(sand.size(), 4u);
    // Entries 0 and 1 belong to the first landing. Burst i is compared with report i, so both
    // lists must grow in the same order.
    for (int i = 2; i < 4; ++i) {
        EXPECT_THAT(sand[i]->GetTransform().Position(),
                    Vec3Near(weapon.reports[i].weaponPosition, 1e-3f));
        EXPECT_NEAR(sand[i]->GetTransform().Position().x, 3, 1e-3) << "where the body is now";
    }
}

TEST_F(GroundTest, DebrisAndStrayPartsLandWithoutReportOrSand) {
    for (bool strayPart : {false, true}) {
        SCOPED_TRACE(strayPart ? "weapon part with no weapon above it" : "debris");
        const RigidbodyDef falling;
        SceneObject& piece = SpawnBox("Piece", {0, 1, 0}, {}, &falling);
        piece.SetLayer(crashedLayer);
        if (strayPart) piece.AddComponent<ThrowedObectPart>();
        // Long enough for the piece to fall from y 1 and settle; the height check below proves the
        // landing, without which an empty sand list would mean nothing.
        Step(60);
        EXPECT_LT(piece.GetTransform().Position().y, 0.6f) << "it did land";
        EXPECT_TRUE(Sand().empty());
        scene().Destroy(piece);
        Step();
    }
}
