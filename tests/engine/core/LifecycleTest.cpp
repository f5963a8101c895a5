// The frame's phases and the component steps in the order the engine promises them.
#include "tests/support/SceneTest.h"

#include "engine/core/Time.h"

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

namespace {

// Notes every hook of the frame into the shared step log.
class PhaseProbe : public EngineSystem {
public:
    explicit PhaseProbe(std::shared_ptr<StepLog> log) : _log(std::move(log)) {}
    SystemSlot Slot() const override { return SystemSlot::Probe; }
    void PollInput() override { _log->Note("engine", "PollInput"); }
    void FixedStep(float) override { _log->Note("engine", "FixedStep"); }
    // The hook after the frame steps is noted as "Tick", so the expected lists show it as
    // engine.Tick.
    void AfterFrameSteps() override { _log->Note("engine", "Tick"); }
    void FrameEnded() override { _log->Note("engine", "FrameEnded"); }
    void Render(float) override { _log->Note("engine", "Render"); }

private:
    std::shared_ptr<StepLog> _log;
};

// A component whose per-frame step runs a caller-given action once.
class Hook : public Component {
public:
    std::function<void()> onUpdate;
    std::function<void()> onStart;

protected:
    void Start() override {
        // The exchange empties the member before the action runs, so the action runs once and may
        // set a new one for later without it being wiped.
        if (onStart) std::exchange(onStart, nullptr)();
    }
    void Update() override {
        if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
};

// Taking the pointer by value keeps a copy in the coroutine's frame, so the log outlives each
// suspension. The wait comes before the note, so starting the routine logs nothing.
Routine NoteEachFrame(std::shared_ptr<StepLog> log) {
    for (;;) {
        co_await NextFrame{};
        log->Note("routine", "Resume");
    }
}

} // namespace

class LifecycleTest : public SceneTest {};

TEST_F(LifecycleTest, FrameRunsItsPhasesInOrder) {
    // A fixed step as long as one frame gives exactly one FixedStep line per frame in the lists
    // below.
    Time::SetFixedStep(1.0f / 60.0f);
    engine.AddSystem<PhaseProbe>(steps);
    SceneObject& o = SpawnRecorded("a");
    o.GetComponent<Recorder>()->StartRoutine(NoteEachFrame(steps));
    o.AddDestroyCallback([log = steps] { log->Note("a", "Destroyed"); });
    engine.GetDispatcher().Post([log = steps] { log->Note("dispatcher", "Run"); });
    // Drops the Awake line noted at spawn, so the list starts with the frame itself.
    steps->lines.clear();

    Step();
    // This only asks for the destruction: the list checked next has no OnDestroy line. The next
    // frame gives the object no Update and its routine no resume, and completes the destruction
    // between Tick and FrameEnded. The dispatcher's line is gone too, since posted work runs once.
    scene().Destroy(o);
    EXPECT_THAT(steps->lines, ElementsAre("dispatcher.Run", "engine.PollInput", "engine.FixedStep",
                                          "a.Start", "a.Update", "engine.Tick", "routine.Resume",
                                          "engine.FrameEnded", "engine.Render"));
    steps->lines.clear();
    Step();
    EXPECT_THAT(steps->lines,
                ElementsAre("engine.PollInput", "engine.FixedStep", "engine.Tick", "a.OnDestroy",
                            "a.Destroyed", "engine.FrameEnded", "engine.Render"));
    // A window drawing on its own clock: the frame keeps its poses and draws nothing.
    steps->lines.clear();
    engine.SetFrameDraw(FrameDraw::Later);
    Step();
    EXPECT_THAT(steps->lines, ElementsAre("engine.PollInput", "engine.FixedStep", "engine.Tick",
                                          "engine.FrameEnded"));
}

// Awake runs inside the spawn, before any frame. Start waits for the first frame and precedes that
// frame's Update; the second frame adds an Update only.
TEST_F(LifecycleTest, CreationAtSpawnFirstFrameStepBeforeFirstUpdate) {
    SpawnRecorded("a");
    EXPECT_THAT(steps->lines, ElementsAre("a.Awake"));
    Step(2);
    EXPECT_THAT(steps->lines, ElementsAre("a.Awake", "a.Start", "a.Update", "a.Update"));
}

TEST_F(LifecycleTest, ObjectActivatedMidFrameStartsNextFrameBeforeItsUpdate) {
    SceneObject& late = Spawn("late", [&](SceneObject& o) {
        o.AddComponent<Recorder>(steps, "late");
        // Switching the object off inside the setup action comes before its components wake, so
        // Awake is held back until the activation below.
        o.SetActive(false);
    });
    auto& hook = Spawn("hook").AddComponent<Hook>();
    hook.onUpdate = [&] { late.SetActive(true); };
    Step(); // activated during the per-frame phase: woken at once, not updated this frame
    EXPECT_THAT(steps->lines, ElementsAre("late.Awake"));
    Step();
    EXPECT_THAT(steps->lines, ElementsAre("late.Awake", "late.Start", "late.Update"));
}

TEST_F(LifecycleTest, ObjectCreatedInFirstFrameStepStartsInTheSameFrame) {
    auto& hook = Spawn("hook").AddComponent<Hook>();
    // The child appears while Start calls are still being made, so it is picked up in the same
    // round and has started by the time the updates run. Compare the test above, where activation
    // during the updates is too late for that frame.
    hook.onStart = [&] { SpawnRecorded("child"); };
    Step();
    EXPECT_THAT(steps->lines, ElementsAre("child.Awake", "child.Start", "child.Update"));
}

TEST_F(LifecycleTest, DeactivatedObjectKeepsStateAndResumesWithoutSecondCreation) {
    SceneObject& o = SpawnRecorded("a");
    Step();
    o.SetActive(false);
    Step();
    o.SetActive(true);
    Step();
    // Three frames give two updates: the middle one passes while the object is off, and switching
    // it on again repeats neither Awake nor Start.
    EXPECT_THAT(steps->lines, ElementsAre("a.Awake", "a.Start", "a.Update", "a.Update"));
}

TEST_F(LifecycleTest, InactiveParentHoldsBackChildren) {
    SceneObject& parent = Spawn("parent", [](SceneObject& o) { o.SetActive(false); });
    SceneObject& child = SpawnRecorded("child", &parent.GetTransform());
    // The child's own flag stays on, but an inactive ancestor makes it inactive in the hierarchy.
    // That alone holds back Awake as well as the frame steps, until the parent is switched on.
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
    Step();
    EXPECT_TRUE(steps->lines.empty());
    parent.SetActive(true);
    Step();
    EXPECT_THAT(steps->lines, ElementsAre("child.Awake", "child.Start", "child.Update"));
}

TEST_F(LifecycleTest, DestroyedObjectIsMissingAfterTheEndOfTheFrameNotBefore) {
    SceneObject& victim = SpawnRecorded("victim");
    Ref<SceneObject> ref(victim);
    Ref<Recorder> component(victim.GetComponent<Recorder>());
    auto& hook = Spawn("hook").AddComponent<Hook>();
    bool liveInSameFrame = false;
    hook.onUpdate = [&] {
        scene().Destroy(victim);
        // Between the request and the end of the frame both hold: the object reports itself
        // destroyed, yet handles to it still resolve. Code that must skip doomed objects has to
        // ask IsDestroyed, as a null check is not enough.
        liveInSameFrame = ref != nullptr && victim.IsDestroyed();
    };
    // The second frame shows that nothing more is logged once the destruction is complete.
    Step(2);
    EXPECT_TRUE(liveInSameFrame);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_TRUE(component == nullptr);
    // Destroyed in frame 1's per-frame phase after its own update ran; no steps after that.
    EXPECT_THAT(steps->lines,
                ElementsAre("victim.Awake", "victim.Start", "victim.Update", "victim.OnDestroy"));
}

TEST_F(LifecycleTest, DestroyingTakesChildrenAndSkipsStepsOfTheDoomed) {
    SceneObject& parent = SpawnRecorded("parent");
    SceneObject& child = SpawnRecorded("child", &parent.GetTransform());
    Ref<SceneObject> childRef(child);
    // Asked before the first frame, so both objects are awake but never started. They skip Start
    // and Update but still get OnDestroy, parent before child.
    scene().Destroy(parent);
    Step();
    EXPECT_TRUE(childRef == nullptr);
    EXPECT_THAT(steps->lines,
                ElementsAre("parent.Awake", "child.Awake", "parent.OnDestroy", "child.OnDestroy"));
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    SceneObject& o = SpawnRecorded("a");
    Step();
    scene().Destroy(*o.GetComponent<Recorder>());
    // The search hides the component from the moment of the request, although its OnDestroy runs
    // only in the next frame.
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr); // requested: no longer found
    Step();
    EXPECT_FALSE(o.IsDestroyed());
    EXPECT_THAT(steps->lines, ElementsAre("a.Awake", "a.Start", "a.Update", "a.OnDestroy"));
}

TEST_F(LifecycleTest, PauseReachesActiveComponentsOnly) {
    SpawnRecorded("on");
    Spawn("off", [&](SceneObject& o) {
        o.AddComponent<Recorder>(steps, "off");
        o.SetActive(false);
    });
    // The pause calls reach components at once, with no frame in between. The inactive object has
    // not even woken, so it logs nothing at all.
    engine.SendPause(true);
    engine.SendPause(false);
    EXPECT_THAT(steps->lines, ElementsAre("on.Awake", "on.Pause(true)", "on.Pause(false)"));
}
