/*
 * Checks the layer matrix twice over: by asking it directly, and by letting boxes fall and seeing
 * what holds them up. In the falling tests a body's height after some steps is the verdict: above
 * y = 0 the slab held it, below it the pair was ignored. Layers are set after spawning but before
 * the first step, except where the change during the run is itself the test.
 */
#include "engine/physics/Layers.h"
#include "tests/support/PhysicsTest.h"

using LayersTest = PhysicsTest;

TEST_F(LayersTest, NamesAndMatrix) {
    EXPECT_EQ(Layers::NameToLayer("Default"), Layers::Default);
    int crashed = Layers::NameToLayer("Crashed");
    int weapon = Layers::NameToLayer("Weapon");
    ASSERT_GT(crashed, 0);
    ASSERT_GT(weapon, 0);
    EXPECT_EQ(Layers::LayerToName(crashed), "Crashed");
    EXPECT_EQ(Layers::NameToLayer("Nowhere"), -1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NameToLayer: no physics layer named \"Nowhere\""));

    EXPECT_TRUE(Layers::Collide(crashed, Layers::Default));
    EXPECT_TRUE(Layers::Collide(crashed, crashed));
    EXPECT_FALSE(Layers::Collide(crashed, weapon));
    EXPECT_FALSE(Layers::Collide(weapon, crashed));
    EXPECT_TRUE(Layers::Collide(weapon, Layers::Default));
    // -1 is what a failed name lookup returns, so it has to be accepted as an argument and collide
    // with nothing, here not even with Default.
    EXPECT_FALSE(Layers::Collide(-1, Layers::Default));
}

TEST_F(LayersTest, MatrixDecidesWhatABodyLandsOn) {
    struct Case {
        const char* falling;
        const char* below;
        bool lands;
    };
    const Case cases[] = {
        {"Crashed", "Default", true}, {"Crashed", "Crashed", true}, {"Crashed", "Weapon", false},
        {"Weapon", "Crashed", false}, {"Weapon", "Default", true},
    };
    // All pairs fall in the same run. Slabs are 2 wide and 5 apart, so no box can come down on a
    // neighbour's slab.
    float x = 0;
    std::vector<std::pair<SceneObject*, const Case*>> drops;
    for (const Case& c : cases) {
        SceneObject& slab = SpawnBox("Slab", {x, 0, 0}, {.size = {2, 0.5f, 2}});
        slab.SetLayer(Layers::NameToLayer(c.below));
        RigidbodyDef def;
        SceneObject& box = SpawnBox("Box", {x, 1, 0}, {.size = {0.5f, 0.5f, 0.5f}}, &def);
        box.SetLayer(Layers::NameToLayer(c.falling));
        drops.push_back({&box, &c});
        x += 5;
    }
    Step(40);
    for (auto [box, c] : drops) {
        SCOPED_TRACE(std::string(c->falling) + " onto " + c->below);
        // A box that landed rests with its centre at 0.25 + 0.25 = 0.5, half the slab's height
        // plus half its own; one that passed through is below the slab's centre at 0.
        EXPECT_EQ(box->GetTransform().Position().y > 0, c->lands);
    }
}

TEST_F(LayersTest, LayerChangedAtRunTimeTakesEffect) {
    SceneObject& slab = SpawnBox("Slab", {0, 0, 0}, {.size = {4, 0.5f, 4}});
    slab.SetLayer(Layers::NameToLayer("Weapon"));
    RigidbodyDef def;
    // Starts exactly touching: the slab's top is at 0.25 and the box's half height is 0.25. It
    // stays on Default at first, which Weapon collides with.
    SceneObject& box = SpawnBox("Box", {0, 0.5f, 0}, {.size = {0.5f, 0.5f, 0.5f}}, &def);
    Step(30);
    EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.02f);
    // The box already rests on the slab, so the new layer has to end a contact that exists, not
    // just prevent a new one.
    box.SetLayer(Layers::NameToLayer("Crashed"));
    Step(30);
    EXPECT_LT(box.GetTransform().Position().y, 0);
}

// Parts of one body on layers of their own: the matrix holds per part.
TEST_F(LayersTest, CompoundPartsKeepTheirOwnLayers) {
    SceneObject& debris = SpawnBox("Debris", {0, 0, 0}, {.size = {4, 0.5f, 4}});
    debris.SetLayer(Layers::NameToLayer("Crashed"));
    RigidbodyDef def;
    SceneObject& weapon = SpawnBox("Weapon", {0, 1, 0}, {.size = {0.2f, 0.2f, 0.2f}}, &def);
    weapon.SetLayer(Layers::NameToLayer("Weapon"));
    // With no RigidbodyDef of its own, the part is a collider of the weapon's body.
    SceneObject& part = SpawnBox("Part", {0.5f, 1, 0}, {.size = {0.2f, 0.2f, 0.2f}}, nullptr,
                                 &weapon.GetTransform());
    // The part needs its own layer: left on Default it would meet the debris, as Crashed collides
    // with Default, and hold the whole body up.
    part.SetLayer(Layers::NameToLayer("Weapon"));
    Step(40);
    EXPECT_LT(weapon.GetTransform().Position().y, 0); // passed through the debris
}
