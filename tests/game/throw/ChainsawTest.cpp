/*
 * Builds a chainsaw in a scene, hands it one contact between a chosen part and an obstruction, and
 * counts the spark copies left under that part. The contact goes straight to DoOnChildCollision,
 * so the outcome rests on the part's lists and the saw's speed, not on physics bringing the two
 * together. A last test covers the weapon holder's choice by index.
 */
#include "game/throw/Chainsaw.h"

#include "tests/game/throw/ThrowScene.h"

namespace {
// Looks at direct children only and skips those already destroyed but still attached.
int CopiesUnder(const Collider& c, const std::string& name) {
    int n = 0;
    for (Transform* child : c.GetTransform().Children())
        if (child->GetObject().Name() == name && !child->GetObject().IsDestroyed()) ++n;
    return n;
}
} // namespace

struct SawContactCase {
    const char* name;
    const char* part; // "Teeth", "Body" or "Handle" (in neither list)
    bool teethAlsoBody;
    float speed;
    int toothEffects;
    int bodyEffects;
};

class ChainsawContact : public ThrowScene, public ::testing::WithParamInterface<SawContactCase> {};

TEST_P(ChainsawContact, EffectsByPartAndSpeed) {
    const SawContactCase& c = GetParam();
    Template tooth = MakeEffectTemplate("ToothSpark");
    Template body = MakeEffectTemplate("BodySpark");
    Chainsaw& saw = *Spawn("Chainsaw", [&](SceneObject& o) {
                         o.GetTransform().SetPosition({0, 20, 0});
                         BuildChainsaw(o, tooth, body, false);
                         o.GetScene().Spawn(
                             "Handle", [](SceneObject& h) { h.AddComponent<BoxCollider>(); },
                             &o.GetTransform());
                     }).GetComponent<Chainsaw>();
    Collider& obstruction =
        *Spawn("Obstruction", [](SceneObject& o) {
             o.GetTransform().SetPosition({0, 25, 6});
             o.AddComponent<BoxCollider>(BoxColliderDef{.center = {}, .isTrigger = true});
         }).GetComponent<Collider>();
    Step();
    // Puts a tooth in the body list as well, so a single contact has to yield both effects.
    if (c.teethAlsoBody) saw._normalCollisions.push_back(saw._teeth[0]);
    // Set after the frame has run, with none before the contact, so the physics cannot shift a
    // speed that sits right at the limit.
    saw.Rb()->SetVelocity({0, 0, c.speed});

    Collider* child = nullptr;
    for (Transform* t : saw.GetTransform().Children())
        if (t->GetObject().Name() == c.part) child = t->GetObject().GetComponent<Collider>();
    ASSERT_NE(child, nullptr);
    saw.DoOnChildCollision(*child, obstruction);

    EXPECT_EQ(CopiesUnder(*child, "ToothSpark"), c.toothEffects);
    EXPECT_EQ(CopiesUnder(*child, "BodySpark"), c.bodyEffects);
    for (Transform* t : child->GetTransform().Children()) {
        if (t->GetObject().Name() == "ToothSpark") {
            EXPECT_EQ(t->LocalPosition(), Vec3::Zero());
            EXPECT_NEAR(t->LocalEulerAngles().y, 90, 1e-3f);
        } else if (t->GetObject().Name() == "BodySpark") {
            // A body spark belongs at the point of the part's bounds nearest the obstruction,
            // whereas a tooth spark sits at the part's own origin, turned by 90 degrees.
            const Vec3 expected =
                child->ClosestPointOnBounds(obstruction.GetTransform().Position());
            EXPECT_NEAR(Distance(t->Position(), expected), 0, 1e-4f);
        }
    }
}

// The body limit is inclusive: 0.5 gives a spark and 0.49 none. Teeth spark even at rest.
INSTANTIATE_TEST_SUITE_P(
    Parts, ChainsawContact,
    ::testing::Values(SawContactCase{"ToothAtRest", "Teeth", false, 0, 1, 0},
                      SawContactCase{"ToothAtSpeed", "Teeth", false, 5, 1, 0},
                      SawContactCase{"BodyAtHalfAUnit", "Body", false, 0.5f, 0, 1},
                      SawContactCase{"BodyJustBelow", "Body", false, 0.49f, 0, 0},
                      SawContactCase{"InNeitherList", "Handle", false, 5, 0, 0},
                      SawContactCase{"InBothLists", "Teeth", true, 1, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThrowScene, WeaponHolderHandsOutTheTemplateInUse) {
    Template first = MakeChainsawTemplate();
    Template second = MakeChainsawTemplate();
    Weapons& w = *Spawn("Weapons", [](SceneObject& o) {
                      o.AddComponent<Weapons>();
                  }).GetComponent<Weapons>();
    w._weaponPrefs = {first, second};
    w._weaponIndex = 1;
    EXPECT_EQ(w.Weapon().object, second.object);
    // One past the end of the two templates, which must throw rather than hand out anything.
    w._weaponIndex = 2;
    EXPECT_THROW(w.Weapon(), std::out_of_range);
}
