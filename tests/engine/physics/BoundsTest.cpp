/*
 * Checks the world-space boxes that colliders report once their object is moved, turned and
 * scaled, and the point queries on a plain box. Extents are half sizes throughout.
 */
#include "tests/support/PhysicsTest.h"

using BoundsTest = PhysicsTest;

TEST_F(BoundsTest, ColliderBoundsFollowPoseScaleAndShape) {
    SceneObject& o = Spawn("Box", [](SceneObject& o) {
        o.GetTransform().SetPosition({1, 2, 3});
        o.GetTransform().SetEulerAngles({0, 90, 0});
        o.GetTransform().SetLocalScale({2, 1, 1});
        o.AddComponent<BoxCollider>(BoxColliderDef{.center = {0.5f, 0, 0}, .size = {1, 2, 4}});
        o.AddComponent<SphereCollider>(SphereColliderDef{.radius = 0.5f});
        o.AddComponent<CapsuleCollider>(CapsuleColliderDef{.radius = 0.5f, .height = 3});
    });
    // Scaled (2, 2, 4), then turned a quarter about y: x and z swap.
    Bounds box = o.GetComponent<BoxCollider>()->GetBounds();
    // The centre offset 0.5 doubles to 1 along x, and the turn carries it to -z, so z goes from 3
    // to 2.
    EXPECT_NEAR(Distance(box.center, {1, 2, 2}), 0, 1e-5f);
    EXPECT_NEAR(Distance(box.extents, {2, 1, 1}), 0, 1e-5f);
    Bounds sphere = o.GetComponent<SphereCollider>()->GetBounds(); // scaled by the largest
    EXPECT_NEAR(Distance(sphere.extents, {1, 1, 1}), 0, 1e-5f);
    Bounds capsule = o.GetComponent<CapsuleCollider>()->GetBounds();
    // Height 3 keeps the y scale of 1, half of it being 1.5; the radius 0.5 takes the larger
    // sideways scale, 2.
    EXPECT_NEAR(Distance(capsule.extents, {1, 1.5f, 1}), 0, 1e-5f);
}

TEST(Bounds, ClosestPoint) {
    const Bounds b{{0, 0, 0}, {1, 2, 3}};
    struct Case {
        Vec3 point, closest;
    };
    // Each axis is clamped on its own to plus or minus its extent.
    const Case cases[] = {
        {{0.5f, -1, 2}, {0.5f, -1, 2}}, // inside: itself
        {{1, 2, 3}, {1, 2, 3}},         // on a corner
        {{5, 0, 0}, {1, 0, 0}},         // off one face
        {{-4, 9, -9}, {-1, 2, -3}},     // off a corner
    };
    for (const Case& c : cases) EXPECT_EQ(b.ClosestPoint(c.point), c.closest);
    EXPECT_TRUE(b.Contains({0.5f, -1, 2}));
    EXPECT_FALSE(b.Contains({5, 0, 0}));
}
