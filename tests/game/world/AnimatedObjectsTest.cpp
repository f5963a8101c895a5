/*
 * Checks two kinds of object driven by animators: one that starts a named state on its first
 * frame, and one whose template makes copies that play once and then remove themselves. A copy
 * plays in real time and then waits out a delay in game time, so the tests change the time scale,
 * step frame by frame and compare the real seconds until the copy is gone. Templates hang switched
 * off under a canvas, and their copies become siblings there.
 */
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "game/world/OneshotAnimatedObject.h"
#include "game/world/Spectator.h"

#include "tests/support/SceneTest.h"

#include <optional>

namespace {
constexpr double DT = 1.0 / 60.0;

AnimState State(const char* name, float length, bool loop = false) {
    return {.name = name, .length = length, .loop = loop};
}
} // namespace

class AnimatedObjectsTest : public SceneTest {
protected:
    // An overlay template under a canvas: a root animator and, when given, a child's animator.
    Template MakeOverlay(std::optional<AnimState> root, std::optional<AnimState> child = {}) {
        // A new canvas for each call, so the checks on parents and children see only the latest
        // template and its copies.
        canvas = &Spawn("Canvas");
        return OneshotAnimatedObject::MakeTemplate(
            scene(), "Perfect",
            [=](SceneObject& o) {
                o.AddComponent<OneshotAnimatedObject>();
                if (root) o.AddComponent<Animator>(AnimatorDef{.states = {*root}});
                if (child)
                    o.GetScene().Spawn(
                        "Glow",
                        [&](SceneObject& g) {
                            g.AddComponent<Animator>(AnimatorDef{.states = {*child}});
                        },
                        &o.GetTransform());
            },
            &canvas->GetTransform());
    }
    // Real seconds from now until `object` is gone, stepping one frame at a time.
    double RealSecondsUntilGone(const Ref<SceneObject>& object, int maxFrames = 1000) {
        int frames = 0;
        // The reference turns empty when the object is destroyed. The cap, about 16.7 s by
        // default, lets a copy that never goes fail the comparison instead of hanging the test.
        while (object && frames < maxFrames) {
            Step();
            ++frames;
        }
        return frames * DT;
    }
    SceneObject* canvas = nullptr;
};

TEST_F(AnimatedObjectsTest, SpectatorPlaysItsAnimationFromTheStart) {
    SceneObject& fan = Spawn("Fan", [](SceneObject& o) {
        // Idle comes first in the list, so finding Cheer playing shows that the spectator picked
        // its state by name.
        o.AddComponent<Animator>(
            AnimatorDef{.states = {State("Idle", 1, true), State("Cheer", 2, true)}});
        o.AddComponent<Spectator>()._animationName = "Cheer";
    });
    Animator& animator = *fan.GetComponent<Animator>();
    Step(); // the first frame plays it
    AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Cheer"));
    Step(60);
    // 60 frames are one second of a two-second state, hence 0.5. The tolerance leaves room for a
    // frame or two, each worth about 0.008.
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 0.02f);
}

TEST_F(AnimatedObjectsTest, OverlayPlaysInRealTimeAndGoesAfterTheDelayInGameTime) {
    struct Case {
        const char* name;
        float timeScale;
        std::optional<AnimState> root, child;
        // The longest animation in real time plus a 0.3 s delay divided by the time scale: 0.5 +
        // 0.3 = 0.8 at full speed, and 0.5 + 0.3 / 0.1 = 3.5 in slow motion. With nothing to play
        // only the delay is left.
        double removedAfter; // real seconds
    };
    const Case cases[] = {
        {"the longer animation decides", 1, State("Pop", 0.5f), State("Shine", 0.25f), 0.8},
        {"slow motion: real-time play, game-time delay", 0.1f, State("Pop", 0.5f), {}, 3.5},
        {"a looping state counts once through", 1, State("Pop", 0.5f, true), {}, 0.8},
        {"no animator: finished at once", 1, {}, {}, 0.3},
        {"an animator with no state holds nothing", 1, {}, AnimState{}, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.GetTime().SetTimeScale(c.timeScale);
        Template tpl = MakeOverlay(c.root, c.child);
        auto* overlay = tpl.object->GetComponent<OneshotAnimatedObject>()->Generate();
        ASSERT_NE(overlay, nullptr);
        // Taken while the copy is alive: the overlay pointer is of no use once the copy has
        // removed itself, but this reference can still be tested.
        Ref<SceneObject> copy = overlay->GetObject();
        EXPECT_TRUE(copy->ActiveInHierarchy());
        EXPECT_EQ(copy->GetTransform().Parent(), &canvas->GetTransform()) << "a sibling";
        if (c.root) {
            // 16 frames are 0.267 s, or 0.53 of the half-second state, which is within the
            // tolerance around 0.25 / 0.5 = 0.5.
            Step(16); // a quarter of a real second, whatever the time scale
            EXPECT_NEAR(
                copy->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).normalizedTime,
                0.25 / c.root->length, 0.05);
        }
        // Adds back the frames already stepped for the check above, so the time counts from
        // Generate in each case.
        const double elapsed = (c.root ? 16 * DT : 0) + RealSecondsUntilGone(copy);
        EXPECT_NEAR(elapsed, c.removedAfter, 4 * DT);
        EXPECT_TRUE(tpl.object) << "the template stays";
        EXPECT_FALSE(tpl.object->ActiveSelf());
        engine.GetTime().SetTimeScale(1);
    }
}

TEST_F(AnimatedObjectsTest, EachCopyIsRemovedOnItsOwnSchedule) {
    Template tpl = MakeOverlay(State("Pop", 0.5f));
    auto& original = *tpl.object->GetComponent<OneshotAnimatedObject>();
    Ref<SceneObject> first = original.Generate()->GetObject();
    Step(12); // 0.2 s
    Ref<SceneObject> second = original.Generate()->GetObject();
    ASSERT_NE(first.Get(), second.Get());

    const double firstGone = RealSecondsUntilGone(first);
    EXPECT_TRUE(second) << "the later copy is still playing";
    // The second wait starts when the first copy goes, so it is itself the gap between the two
    // removals: the 12 frames between the Generate calls, or 0.2 s.
    const double secondGone = firstGone + RealSecondsUntilGone(second);
    EXPECT_NEAR(secondGone - firstGone, 0.2, 2 * DT);
    // One more second, longer than a copy lives, so a template put on the same schedule would be
    // gone by now.
    Step(60);
    EXPECT_TRUE(tpl.object);
    EXPECT_EQ(canvas->GetTransform().Children().size(), 1u) << "only the template is left";
}
