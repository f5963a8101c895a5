// The poses drawn between game frames: part of the way from the previous pose to the newest,
// nothing for objects without a previous one, and a cut drawn at once.
#include "engine/render/FramePoses.h"

#include "tests/support/SceneTest.h"
#include "tests/support/Vec3Near.h"

class FramePosesTest : public SceneTest {
protected:
    SceneObject& Spawn(Vec3 at) {
        SceneObject& o = scene().Spawn("thing");
        o.GetTransform().SetPosition(at);
        return o;
    }
    FramePoses poses;
};

TEST_F(FramePosesTest, DrawsPartOfTheWayFromThePreviousPoseToTheNewest) {
    SceneObject& o = Spawn({0, 0, 0});
    poses.Capture(scene());
    o.GetTransform().SetPosition({2, 0, 4});
    o.GetTransform().SetRotation(Quat::Euler({0, 90, 0}));
    poses.Capture(scene());

    const struct {
        float blend;
        Vec3 centre;  // where the object's own position is drawn
        Vec3 forward; // where its forward points as drawn
    } cases[] = {
        {0, {0, 0, 0}, {0, 0, 1}},
        {0.25f, {0.5f, 0, 1}, {std::sin(22.5f * DEG2RAD), 0, std::cos(22.5f * DEG2RAD)}},
        {0.5f, {1, 0, 2}, {std::sqrt(0.5f), 0, std::sqrt(0.5f)}},
        {1, {2, 0, 4}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blend);
        const PoseShift s = poses.Shift(o, c.blend);
        EXPECT_THAT(s.Point({2, 0, 4}), Vec3Near(c.centre));
        EXPECT_THAT(s.Direction(o.GetTransform().Forward()), Vec3Near(c.forward));
        // A point off the centre turns with the object about its drawn centre.
        const Vec3 nose = o.GetTransform().TransformPoint({0, 0, 1});
        EXPECT_THAT(s.Point(nose), Vec3Near(c.centre + c.forward));
    }
}

TEST_F(FramePosesTest, NewObjectsCutsAndObjectsNotSeenLastFrameAreDrawnWhereTheyAre) {
    SceneObject& mover = Spawn({0, 0, 0});
    SceneObject& jumper = Spawn({0, 0, 0});
    poses.Capture(scene());
    SceneObject& fresh = Spawn({3, 0, 0});
    mover.GetTransform().SetPosition({1, 0, 0});
    jumper.GetTransform().SetPosition({0, 0, 50}); // a camera snapped back to the start
    poses.Capture(scene());
    EXPECT_TRUE(poses.Shift(mover, 0.5f).moves);
    EXPECT_FALSE(poses.Shift(fresh, 0.5f).moves);
    EXPECT_FALSE(poses.Shift(jumper, 0.5f).moves);
    EXPECT_FALSE(poses.Shift(mover, 1).moves) << "the newest pose is the object's own";

    // Inactive for a frame: its old pose is no previous pose any more.
    mover.SetActive(false);
    poses.Capture(scene());
    mover.SetActive(true);
    mover.GetTransform().SetPosition({2, 0, 0});
    poses.Capture(scene());
    EXPECT_FALSE(poses.Shift(mover, 0.5f).moves);
}

TEST_F(FramePosesTest, AnObjectInAReusedSlotNeverBlendsWithTheOldOnesPose) {
    SceneObject& old = Spawn({0, 0, 0});
    poses.Capture(scene());
    scene().Destroy(old);
    Step(); // the destruction completes and frees the handle's slot
    SceneObject& next = Spawn({1, 0, 0});
    poses.Capture(scene());
    EXPECT_FALSE(poses.Shift(next, 0.5f).moves);
}
