// World and local poses through a chain of parents, and re-parenting.
#include "tests/support/SceneTest.h"
#include "tests/support/Vec3Near.h"

#include <cstring>
#include <limits>
#include <vector>

namespace {} // namespace

class TransformTest : public SceneTest {};

TEST_F(TransformTest, ChildWorldPoseComposesParentRotationScaleAndPosition) {
    Transform& parent = Spawn("parent").GetTransform();
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    // The world position is the parent's position plus its rotation applied to the scaled local
    // position: (0,0,1) is scaled to (0,0,2), turned to (2,0,0) and added to (10,0,0), which gives
    // the (12,0,0) below.
    Transform& child = Spawn("child", {}, &parent).GetTransform();
    child.SetLocalPosition({0, 0, 1});

    EXPECT_THAT(child.Position(), Vec3Near({12, 0, 0})); // +z turned 90 degrees about y is +x
    EXPECT_THAT(child.EulerAngles(), Vec3Near({0, 90, 0}));
    EXPECT_THAT(child.LossyScale(), Vec3Near({2, 2, 2}));
    EXPECT_THAT(child.InverseTransformPoint(child.Position()), Vec3Near({0, 0, 0}));

    // A world write becomes a local value by undoing the parent: the offset (0,4,0) lies along the
    // axis of the turn and is unchanged by it, and dividing by the scale of 2 leaves (0,2,0).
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

    // With no parent the local position is the world one, (1,2,3). Passing false keeps those
    // numbers and lets the world pose change with the new parent.
    Vec3 local = a.LocalPosition();
    a.SetParent(&b, false);
    EXPECT_THAT(a.LocalPosition(), Vec3Near(local));
}

TEST_F(TransformTest, RotateInSelfAndWorldSpace) {
    Transform& t = Spawn("t").GetTransform();
    t.SetEulerAngles({0, 0, 90}); // roll: local up now points to -x
    // A turn about the object's own up axis leaves that axis where it was. About the world's y it
    // would have carried up from -x to +z, so the check tells the two spaces apart.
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
    // Read again so that the second check depends on the rotation write alone.
    v = t.Version();
    t.SetLocalRotation(Quat::Euler({0, 10, 0}));
    EXPECT_NE(t.Version(), v);
}

// A grouping level (no move, turn or scale) is passed through without its product; the point
// must come out with the very bits the product gives, zeros' signs, infinities and NaNs too,
// and a level written back to exactly nothing counts as grouping again.
TEST_F(TransformTest, PointsThroughGroupingLevelsKeepTheProductsBits) {
    Transform& root = Spawn("root").GetTransform();
    root.SetLocalPosition({3, -0.0f, 1});
    Transform& group = Spawn("group", {}, &root).GetTransform();
    Transform& moved = Spawn("moved", {}, &group).GetTransform();
    moved.SetLocalPosition({0, 1, 0});
    moved.SetLocalPosition({}); // back to nothing
    Transform& negZero = Spawn("negZero", {}, &moved).GetTransform();
    negZero.SetLocalPosition({-0.0f, 0, 0}); // not +0: a real product
    Transform& leaf = Spawn("leaf", {}, &negZero).GetTransform();
    Transform& top = Spawn("top").GetTransform(); // a grouping level at the scene root

    // The reference answer: the full product at each level, from the starting transform up to the
    // root. Results are compared bit by bit, so the order of these float operations is part of the
    // expectation.
    auto byProducts = [](const Transform& from, Vec3 p) {
        for (const Transform* t = &from; t; t = t->Parent())
            p = t->LocalPosition() + t->LocalRotation() * Scale(t->LocalScale(), p);
        return p;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The signed zeros matter because +0 plus -0 is +0: a level at position +0 turns a point's -0
    // into +0, so handing the point on untouched would give other bits.
    const Vec3 points[] = {{0, 0, 0},       {-0.0f, -0.0f, -0.0f}, {-0.0f, 1, -0.0f},
                           {1e-30f, -2, 3}, {-0.0f, -0.0f, 5},     {inf, 0, 1},
                           {0, -inf, 0},    {nan, 0, 0},           {1e30f, 1e30f, -1e30f},
                           {2, -0.0f, 0},   {-1, 0, -0.0f},        {4, 0, 0}};
    // The way back undoes the outermost parent first, so the chain is gathered from the bottom and
    // then walked in reverse. An axis with zero scale gives 0 instead of a division by zero.
    auto backByProducts = [](const Transform& from, Vec3 p) {
        std::vector<const Transform*> chain;
        for (const Transform* t = &from; t; t = t->Parent()) chain.push_back(t);
        for (auto t = chain.rbegin(); t != chain.rend(); ++t) {
            const Vec3 q = (*t)->LocalRotation().Inverse() * (p - (*t)->LocalPosition());
            const Vec3 s = (*t)->LocalScale();
            p = {s.x != 0 ? q.x / s.x : 0, s.y != 0 ? q.y / s.y : 0, s.z != 0 ? q.z / s.z : 0};
        }
        return p;
    };
    for (const Transform* from : {&leaf, &negZero, &moved, &group, &top}) {
        for (Vec3 p : points) {
            const Vec3 got = from->TransformPoint(p);
            const Vec3 want = byProducts(*from, p);
            // Compared with memcmp because == would take -0 for +0 and would call a NaN different
            // from itself.
            EXPECT_EQ(std::memcmp(&got, &want, sizeof(Vec3)), 0)
                << from->GetObject().Name() << " (" << p.x << ", " << p.y << ", " << p.z << ")";
            const Vec3 back = from->InverseTransformPoint(p);
            const Vec3 wantBack = backByProducts(*from, p);
            EXPECT_EQ(std::memcmp(&back, &wantBack, sizeof(Vec3)), 0)
                << "back from " << from->GetObject().Name() << " (" << p.x << ", " << p.y << ", "
                << p.z << ")";
        }
    }
}
