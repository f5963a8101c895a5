// World and local poses through a chain of parents, and re-parenting.
#include "tests/support/SceneTest.h"
#include "tests/support/Vec3Near.h"

namespace {} // namespace

class TransformTest : public SceneTest {};

TEST_F(TransformTest, ChildWorldPoseComposesParentRotationScaleAndPosition) {
    Transform& parent = Spawn("parent").GetTransform();
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    Transform& child = Spawn("child", {}, &parent).GetTransform();
    child.SetLocalPosition({0, 0, 1});

    EXPECT_THAT(child.Position(), Vec3Near({12, 0, 0})); // +z turned 90 degrees about y is +x
    EXPECT_THAT(child.EulerAngles(), Vec3Near({0, 90, 0}));
    EXPECT_THAT(child.LossyScale(), Vec3Near({2, 2, 2}));
    EXPECT_THAT(child.InverseTransformPoint(child.Position()), Vec3Near({0, 0, 0}));

    child.SetPosition({10, 4, 0});
    EXPECT_THAT(child.LocalPosition(), Vec3Near({0, 2, 0}));
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
    Transform& a = Spawn("a").GetTransform();
    a.SetPositionAndRotation({1, 2, 3}, Quat::Euler({0, 45, 0}));
    Transform& b = Spawn("b").GetTransform();
    b.SetLocalPosition({-5, 0, 0});
    b.SetLocalEulerAngles({30, 0, 0});
    b.SetLocalScale({1, 3, 1});

    a.SetParent(&b);
    EXPECT_THAT(a.Position(), Vec3Near({1, 2, 3}));
    EXPECT_LT(Angle(a.Rotation(), Quat::Euler({0, 45, 0})), 0.01f);
    EXPECT_TRUE(a.IsChildOf(b));

    a.SetParent(nullptr);
    EXPECT_THAT(a.Position(), Vec3Near({1, 2, 3}));
    EXPECT_EQ(a.Parent(), nullptr);

    Vec3 local = a.LocalPosition();
    a.SetParent(&b, false);
    EXPECT_THAT(a.LocalPosition(), Vec3Near(local));
}

TEST_F(TransformTest, RotateInSelfAndWorldSpace) {
    Transform& t = Spawn("t").GetTransform();
    t.SetEulerAngles({0, 0, 90}); // roll: local up now points to -x
    t.Rotate({0, 1, 0}, 90, true);
    EXPECT_THAT(t.Up(), Vec3Near({-1, 0, 0}));
    t.SetRotation(Quat::Identity());
    t.Rotate({0, 1, 0}, -90, false);
    EXPECT_THAT(t.Forward(), Vec3Near({-1, 0, 0}));
}

TEST_F(TransformTest, EveryWriteMovesTheVersionOn) {
    Transform& t = Spawn("t").GetTransform();
    uint32_t v = t.Version();
    t.SetPosition({1, 0, 0});
    EXPECT_NE(t.Version(), v);
    v = t.Version();
    t.SetLocalRotation(Quat::Euler({0, 10, 0}));
    EXPECT_NE(t.Version(), v);
}
