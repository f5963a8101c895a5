// The cached world pose must follow every change above it: a child read once and then left
// alone still answers for its parent's and grandparent's later moves and for re-parenting, and
// its world version moves on with each of them.
#include "tests/support/SceneTest.h"
#include "tests/support/Vec3Near.h"

#include <functional>

namespace {

// The world pose worked out from the local values alone, up the chain.
Vec3 WorldPositionByHand(const Transform& t) {
    Vec3 p = t.LocalPosition();
    for (const Transform* up = t.Parent(); up; up = up->Parent())
        p = up->LocalPosition() + up->LocalRotation() * Scale(up->LocalScale(), p);
    return p;
}
Quat WorldRotationByHand(const Transform& t) {
    Quat q = t.LocalRotation();
    for (const Transform* up = t.Parent(); up; up = up->Parent()) q = up->LocalRotation() * q;
    return q;
}

class WorldPoseCacheTest : public SceneTest {
public: // the table's changes reach the chain through the fixture
    WorldPoseCacheTest()
        : root(Spawn("Root").GetTransform()), mid(Spawn("Mid", {}, &root).GetTransform()),
          leaf(Spawn("Leaf", {}, &mid).GetTransform()), other(Spawn("Other").GetTransform()) {
        root.SetLocalPosition({1, 2, 3});
        mid.SetLocalPosition({0, 0, 4});
        mid.SetLocalEulerAngles({0, 90, 0});
        leaf.SetLocalPosition({2, 0, 0});
        other.SetLocalPosition({-5, 0, 0});
        other.SetLocalEulerAngles({0, 0, 45});
    }
    Transform& root;
    Transform& mid;
    Transform& leaf;
    Transform& other;
};

TEST_F(WorldPoseCacheTest, ALeafReadOnceFollowsEveryLaterChangeAboveIt) {
    struct Case {
        const char* change;
        std::function<void(WorldPoseCacheTest&)> apply;
    };
    const Case cases[] = {
        {"root moves",
         [](auto& f) {
             f.root.SetPosition({7, -1, 0});
         }},
        {"root turns",
         [](auto& f) {
             f.root.SetEulerAngles({30, 0, 10});
         }},
        {"root scales",
         [](auto& f) {
             f.root.SetLocalScale({2, 2, 2});
         }},
        {"mid moves",
         [](auto& f) {
             f.mid.SetLocalPosition({1, 1, 1});
         }},
        {"mid turns about the world",
         [](auto& f) {
             f.mid.Rotate({1, 0, 0}, 45, false);
         }},
        {"leaf moves",
         [](auto& f) {
             f.leaf.SetLocalPosition({0, 3, 0});
         }},
        {"mid re-parented keeping locals", [](auto& f) { f.mid.SetParent(&f.other, false); }},
        {"mid re-parented keeping the world pose", [](auto& f) { f.mid.SetParent(&f.other); }},
        {"mid to the scene root keeping locals", [](auto& f) { f.mid.SetParent(nullptr, false); }},
        {"leaf re-parented keeping locals", [](auto& f) { f.leaf.SetParent(&f.other, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Read every level first, so each holds a cached pose the change has to clear.
        Transform* const all[] = {&root, &mid, &leaf, &other};
        Vec3 positions[4];
        Quat rotations[4];
        uint32_t versions[4];
        for (int i = 0; i < 4; ++i) {
            positions[i] = all[i]->Position();
            rotations[i] = all[i]->Rotation();
            versions[i] = all[i]->WorldVersion();
            (void)all[i]->Position(); // reading again is no change
            EXPECT_EQ(all[i]->WorldVersion(), versions[i]);
        }
        c.apply(*this);
        for (int i = 0; i < 4; ++i) {
            Transform* t = all[i];
            EXPECT_THAT(t->Position(), Vec3Near(WorldPositionByHand(*t)));
            EXPECT_LT(Angle(WorldRotationByHand(*t), t->Rotation()), 0.01f);
            // The physics pushes a pose only where the world version moved on: an unmoved
            // version must mean the very pose read before.
            if (t->WorldVersion() == versions[i]) {
                EXPECT_EQ(t->Position(), positions[i]) << t->GetObject().Name();
                EXPECT_EQ(t->Rotation(), rotations[i]) << t->GetObject().Name();
            }
        }
    }
}

TEST_F(WorldPoseCacheTest, AChildAddedUnderAMovedParentTakesItsPose) {
    (void)leaf.Position();
    root.SetPosition({0, 10, 0});
    Transform& late = Spawn("Late", {}, &leaf).GetTransform();
    late.SetLocalPosition({0, 1, 0});
    EXPECT_THAT(late.Position(), Vec3Near(WorldPositionByHand(late)));
    // A later move of the root still reaches the leaf and the child under it.
    root.SetPosition({0, -10, 0});
    EXPECT_THAT(leaf.Position(), Vec3Near(WorldPositionByHand(leaf)));
    EXPECT_THAT(late.Position(), Vec3Near(WorldPositionByHand(late)));
}

} // namespace
