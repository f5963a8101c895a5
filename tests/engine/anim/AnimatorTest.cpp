/*
 * Steps a scene frame by frame and compares what an Animator reports, and how it poses its child
 * bones, with values worked out from the frame count. SpawnMan builds a man with one bone, Arm,
 * and most tests play or cross-fade the states of ManStates on him. The last two tests are
 * stricter and compare bits: StateTime against std::fmod, and a state posed directly against the
 * same state posed through the blend.
 */
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"

#include "tests/support/SceneTest.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {
constexpr float DT = 1.0f / 60.0f;

// The arm turns 0 -> 90 degrees about z in a looping one-second "Idle"; "Hold" (0.5 s, once)
// raises it from y 0 to y 1; "Swing" (0.25 s, once) only turns it to -90.
AnimatorDef ManStates() {
    // Idle comes first because the first state plays by default. Swing's single key holds -90
    // degrees for its whole length.
    return {.states = {
                {.name = "Idle",
                 .length = 1,
                 .loop = true,
                 .tracks = {{.bone = "Arm",
                             .rotations = {{0, Quat::Identity()},
                                           {1, Quat::AngleAxis(90, {0, 0, 1})}}}}},
                {.name = "Hold",
                 .length = 0.5f,
                 .tracks = {{.bone = "Arm", .positions = {{0, {0, 0, 0}}, {0.5f, {0, 1, 0}}}}}},
                {.name = "Swing",
                 .length = 0.25f,
                 .tracks = {{.bone = "Arm", .rotations = {{0, Quat::AngleAxis(-90, {0, 0, 1})}}}}},
            }};
}

// Signed turn around 0, so a quarter turn back reads -90 and not 270 and can be averaged with
// positive angles.
float ArmTurn(const Transform& arm) { return DeltaAngle(0, arm.LocalEulerAngles().z); }
} // namespace

class AnimatorTest : public SceneTest {
protected:
    // The Animator is added while the man has no children; the arm and its rest position follow
    // before the first Step, and the tests rely on that position as the rest pose. A second call
    // leaves arm pointing at the newer man's bone.
    Animator& SpawnMan(AnimatorDef def = ManStates()) {
        SceneObject& man = Spawn("Man", [&](SceneObject& o) { o.AddComponent<Animator>(def); });
        arm = &Spawn("Arm", {}, &man.GetTransform()).GetTransform();
        arm->SetLocalPosition({0.5f, 0, 0}); // the rest pose
        return *man.GetComponent<Animator>();
    }
    Transform* arm = nullptr;
};

// 30 frames are 0.5 s, half of the turn, hence 45 degrees. After Play, 90 frames make 1.5 lengths:
// the reported time stays 1.5, while the pose uses the remainder 0.5.
TEST_F(AnimatorTest, PlayStartsAStateFromItsBeginning) {
    Animator& a = SpawnMan();
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle")) << "the first state by default";
    Step(30);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 30 * DT, 1e-4);
    EXPECT_NEAR(ArmTurn(*arm), 45, 0.1);

    a.Play("Idle");
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0) << "Play restarts the state";
    Step(90);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-3) << "loops count on";
    EXPECT_NEAR(ArmTurn(*arm), 45, 0.1) << "the pose wraps";
}

TEST_F(AnimatorTest, FinishedOnceStateKeepsCountingAndHoldsItsLastPose) {
    Animator& a = SpawnMan();
    a.Play("Hold");
    Step(45); // 0.75 s into a 0.5 s state
    AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Hold"));
    EXPECT_FALSE(info.loop);
    EXPECT_NEAR(info.normalizedTime, 1.5f, 1e-3);
    EXPECT_NEAR(arm->LocalPosition().y, 1, 1e-5);
    EXPECT_NEAR(arm->LocalPosition().x, 0, 1e-5) << "keyed x, not the rest x";
}

TEST_F(AnimatorTest, CrossFadeBlendsOverAFractionOfTheTargetsLength) {
    Animator& a = SpawnMan();
    Step(30);                   // Idle: arm at 45 degrees
    a.CrossFade("Swing", 0.4f); // 0.4 x 0.25 s = 0.1 s = 6 frames
    Step();
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_TRUE(a.GetNextAnimatorStateInfo(0).IsName("Swing"));
    Step(2);
    // Half way: Idle has moved on to about 50 degrees, Swing holds -90.
    float idleTurn = 90 * 33 * DT;
    // Three of six fade frames weigh both states one half. Idle has run 33 frames, 90 * 33 / 60 =
    // 49.5 degrees, so (49.5 - 90) / 2 gives -20.25.
    EXPECT_NEAR(ArmTurn(*arm), (idleTurn - 90) / 2, 1.0);
    Step(3);
    EXPECT_FALSE(a.IsInTransition(0));
    AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Swing"));
    // The target's clock starts with the fade: 6 frames are 0.1 s, or 0.4 of Swing's 0.25 s.
    EXPECT_NEAR(info.normalizedTime, 6 * DT / 0.25f, 1e-3) << "the target ran during the fade";
    EXPECT_NEAR(ArmTurn(*arm), -90, 1e-2);
}

TEST_F(AnimatorTest, BonesAStateDoesNotKeyBlendBackToTheirRestPose) {
    Animator& a = SpawnMan();
    a.Play("Hold");
    Step(40);                   // arm raised to y 1, x 0
    a.CrossFade("Swing", 1.0f); // 0.25 s; Swing keys no position
    // The 15 frames complete the fade. With no position key in Swing, the arm returns to the (0.5,
    // 0, 0) from SpawnMan, not to the origin.
    Step(15);
    EXPECT_NEAR(arm->LocalPosition().y, 0, 1e-4);
    EXPECT_NEAR(arm->LocalPosition().x, 0.5f, 1e-4);
}

TEST_F(AnimatorTest, InterruptedCrossFadeContinuesFromThePoseReached) {
    Animator& a = SpawnMan();
    Step(1);
    a.CrossFade("Swing", 1.0f); // 15 frames
    Step(7);
    // After 7 of 15 frames Idle stands at 12 degrees and Swing at -90, so the blend is about 12 -
    // 102 * 7 / 15 = -35.6.
    float reached = ArmTurn(*arm);
    ASSERT_LT(reached, -10);
    a.CrossFade("Hold", 0.2f); // 0.1 s; Hold keys no rotation, so the arm turns back to rest
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Swing"));
    Step();
    // The new fade lasts 0.2 * 0.5 s = 6 frames, so after one of them five sixths remain, about
    // -29.7 degrees. Starting from Swing's own -90 would give -75.
    EXPECT_NEAR(ArmTurn(*arm), reached * 5 / 6, 0.5) << "on from the pose reached, no jump";
    Step(5);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Hold"));
    EXPECT_NEAR(ArmTurn(*arm), 0, 1e-3);
}

TEST_F(AnimatorTest, UnscaledModeRunsOnRealTimeWhenTheGameIsSlowed) {
    Animator& scaled = SpawnMan();
    Animator& real = SpawnMan();
    real.SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
    engine.GetTime().SetTimeScale(0.1f);
    // The same 30 frames are 0.5 s of real time but only 0.05 s of game time at scale 0.1.
    Step(30);
    EXPECT_NEAR(real.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-3);
    EXPECT_NEAR(scaled.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.05f, 1e-4);
    engine.GetTime().SetTimeScale(1);
}

TEST_F(AnimatorTest, UnknownStatesAndInactiveObjectsChangeNothing) {
    Animator& a = SpawnMan();
    Step(11);
    a.Play("Jump");
    a.CrossFade("Jump", 0.2f);
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FALSE(a.IsInTransition(0));

    float before = a.GetCurrentAnimatorStateInfo(0).normalizedTime;
    a.GetObject().SetActive(false);
    Step(10);
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, before);
}

TEST_F(AnimatorTest, AnAnimatorWithoutStatesReportsNone) {
    Animator& a = SpawnMan(AnimatorDef{});
    Step(3);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName(""));
    EXPECT_EQ(arm->LocalPosition(), (Vec3{0.5f, 0, 0}));
}

// A looping state's time is the remainder of the time played by its length, to the bit: over
// frames added up as a play adds them, at whole loops, a hair either side of them, and far on.
TEST(AnimStateTime, LoopTimeIsTheExactRemainder) {
    for (float length : {0.8f, 0.95f, 1.1f, 2.0f, 0.6f, 1.0f / 3.0f, 1e-3f}) {
        const AnimState state{.name = "Loop", .length = length, .loop = true};
        std::vector<float> times;
        float played = 0;
        for (int frame = 0; frame < 4000; ++frame) times.push_back(played += 1.0f / 60.0f);
        for (float loops : {1.0f, 2.0f, 3.0f, 7.0f, 1000.0f, 123456.0f}) {
            const float whole = loops * length;
            // The floats next to a whole loop are where the remainder flips between almost the
            // full length and almost zero.
            times.insert(times.end(),
                         {whole, std::nextafter(whole, 0.0f), std::nextafter(whole, 1e30f)});
        }
        times.insert(times.end(), {1e-30f, length * 16777215.0f, length * 3e7f});
        for (float t : times) {
            float expected = std::fmod(t, length);
            if (expected < 0) expected += length;
            const float got = StateTime(state, t);
            // Comparing bytes is stricter than ==, which would let 0 and -0 pass as equal.
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof(float)), 0)
                << "length " << length << " time " << t;
        }
    }
}

// A state alone is posed straight from its tracks; the same state given a function (which adds
// nothing) goes the blended way. Both must write the same bits, frame after frame: a bone keyed
// twice, a bone driven before and not keyed now, a bone on a bone.
TEST_F(AnimatorTest, AStateAlonePosesTheBonesAsTheBlendDoes) {
    const BoneTrack turn{
        .bone = "Arm",
        .rotations = {{0, Quat::Euler({-160, 0, 0})}, {0.8f, Quat::Euler({-110, 0, 0})}}};
    const BoneTrack lift{.bone = "Hand", .positions = {{0, {0, 0, 0}}, {0.5f, {0, 1, -0.25f}}}};
    const BoneTrack both{.bone = "Arm",
                         .positions = {{0, {1, 0, 0}}},
                         .rotations = {{0, Quat::AngleAxis(30, {0, 1, 0})}}};
    struct Case {
        const char* what;
        std::vector<AnimState> states; // the first plays, then the second
    };
    const Case cases[] = {
        {"a loop on two bones",
         {{.name = "A", .length = 0.8f, .loop = true, .tracks = {turn, lift}}}},
        {"a bone keyed twice: the first track wins",
         {{.name = "A", .length = 0.8f, .loop = true, .tracks = {turn, both}}}},
        {"a bone driven before goes back to rest",
         {{.name = "A", .length = 0.8f, .loop = true, .tracks = {turn, both}},
          {.name = "B", .length = 0.5f, .tracks = {lift}}}},
    };
    // Seven floats for memcmp. The quaternion's sign counts too: q and -q are the same turn but
    // not the same bits.
    auto poseOf = [](const Transform& t) {
        const Vec3 p = t.LocalPosition();
        const Quat q = t.LocalRotation();
        return std::vector<float>{p.x, p.y, p.z, q.x, q.y, q.z, q.w};
    };
    for (const Case& c : cases) {
        std::vector<Transform*> arms, hands;
        std::vector<Animator*> animators;
        // Index 0 of each list is the man posed directly, index 1 the one whose states carry the
        // empty function; both see the same frames.
        for (bool blended : {false, true}) {
            AnimatorDef def{.states = c.states};
            if (blended)
                for (AnimState& s : def.states) s.sample = [](float, Pose&) {};
            SceneObject& man = Spawn("Man", [&](SceneObject& o) { o.AddComponent<Animator>(def); });
            Transform& arm = Spawn("Arm", {}, &man.GetTransform()).GetTransform();
            arm.SetLocalPosition({0.5f, 0, 0});
            // A rest pose that is turned and moved tells a return to rest from a reset to
            // identity.
            arm.SetLocalRotation(Quat::AngleAxis(10, {0, 0, 1}));
            Transform& hand = Spawn("Hand", {}, &arm).GetTransform();
            hand.SetLocalPosition({0, -1, 0});
            arms.push_back(&arm);
            hands.push_back(&hand);
            animators.push_back(man.GetComponent<Animator>());
        }
        const std::vector<float> rest = poseOf(*arms[0]);
        bool moved = false;
        for (int frame = 0; frame < 80; ++frame) {
            // B's 0.5 s end 30 frames after the switch, so its held last pose is compared as well.
            // In the one-state cases the 0.8 s loop wraps after 48 frames.
            if (frame == 40 && c.states.size() > 1)
                for (Animator* a : animators) a->Play(c.states[1].name);
            Step();
            for (auto* bones : {&arms, &hands}) {
                const std::vector<float> direct = poseOf(*(*bones)[0]);
                const std::vector<float> blended = poseOf(*(*bones)[1]);
                ASSERT_EQ(std::memcmp(direct.data(), blended.data(), sizeof(float) * 7), 0)
                    << c.what << ", frame " << frame;
            }
            // Two men that never moved would also be equal, so some frame has to leave the rest
            // pose.
            moved |= poseOf(*arms[0]) != rest;
        }
        EXPECT_TRUE(moved) << c.what << ": the bones were posed";
        for (Animator* a : animators) scene().Destroy(a->GetObject());
        Step();
    }
}
