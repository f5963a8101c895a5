// Timed routines and delayed calls: when each step runs, on which clock, and how they end.
#include "tests/support/SceneTest.h"

#include "engine/core/Time.h"

using ::testing::ElementsAre;

namespace {

class Worker : public Component {
public:
    Worker() {
        // Makes the action available to Invoke under this name. The note carries the frame number,
        // so the tests can tell when it ran.
        RegisterMethod("Ping",
                       [this] { log.push_back("Ping@" + std::to_string(GetTime().FrameCount())); });
    }
    std::vector<std::string> log;
    void Note(const std::string& what) {
        log.push_back(what + "@" + std::to_string(GetTime().FrameCount()));
    }
};

// The coroutine keeps only a reference, so the worker must outlive it. Starting the routine on the
// worker itself ties the two together, since it ends with its object.
Routine Steps(Worker& w) {
    w.Note("first");
    co_await NextFrame{};
    w.Note("second");
    // A wait of zero seconds still gives up the rest of the frame, so "third" lands one frame
    // after "second".
    co_await WaitSeconds{0};
    w.Note("third");
}

Routine WaitThenNote(Worker& w, float seconds) {
    co_await WaitSeconds{seconds};
    w.Note("scaled");
}

Routine WaitRealThenNote(Worker& w, float seconds) {
    co_await WaitRealSeconds{seconds};
    w.Note("real");
}

Routine Forever(Worker& w) {
    for (;;) {
        co_await NextFrame{};
        w.Note("tick");
    }
}

} // namespace

class RoutineTest : public SceneTest {
protected:
    // The base fixture is built before this member, so the scene is ready when the spawn runs.
    Worker& worker = Spawn("w").AddComponent<Worker>();
};

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOneStepPerFrame) {
    // The routine runs up to its first wait inside this call, before any frame has passed, hence
    // frame 0.
    RoutineHandle h = worker.StartRoutine(Steps(worker));
    EXPECT_THAT(worker.log, ElementsAre("first@0"));
    EXPECT_TRUE(scene().GetRoutines().IsRunning(h));
    Step(3);
    EXPECT_THAT(worker.log, ElementsAre("first@0", "second@1", "third@2"));
    EXPECT_FALSE(scene().GetRoutines().IsRunning(h));
}

TEST_F(RoutineTest, ScaledWaitsFollowTheTimeScale) {
    struct Case {
        float scale;
        float seconds;
        uint64_t frame; // the frame whose routine phase resumes it, at 60 frames a second
    };
    // The frame is seconds * 60 / scale: 0.5 * 60 / 1 = 30, 0.1 * 60 / 0.1 = 60 and 1 * 60 / 0.5 =
    // 120.
    for (Case c : {Case{1.0f, 0.5f, 30}, Case{0.1f, 0.1f, 60}, Case{0.5f, 1.0f, 120}}) {
        SCOPED_TRACE(c.scale);
        engine.GetTime().SetTimeScale(c.scale);
        worker.log.clear();
        // The frame count runs on from case to case, so the expected frame is counted from here.
        uint64_t start = engine.GetTime().FrameCount();
        worker.StartRoutine(WaitThenNote(worker, c.seconds));
        Step(static_cast<int>(c.frame) + 2);
        ASSERT_EQ(worker.log.size(), 1u);
        EXPECT_EQ(worker.log[0], "scaled@" + std::to_string(start + c.frame));
    }
}

TEST_F(RoutineTest, RealWaitIgnoresTheTimeScale) {
    engine.GetTime().SetTimeScale(0.1f);
    worker.StartRoutine(WaitRealThenNote(worker, 1.0f));
    // One real second is 60 frames; on the scaled clock it would take 600.
    Step(61);
    EXPECT_THAT(worker.log, ElementsAre("real@60"));
}

TEST_F(RoutineTest, StoppedByHandleOrByDeactivationOrDestruction) {
    RoutineHandle h = worker.StartRoutine(Forever(worker));
    Step(2);
    worker.StopRoutine(h);
    worker.StopRoutine(h); // a stale handle is harmless
    Step(2);
    EXPECT_THAT(worker.log, ElementsAre("tick@1", "tick@2"));

    worker.log.clear();
    worker.StartRoutine(Forever(worker));
    // Switched off before the first frame, the routine never gets past its first wait.
    worker.GetObject().SetActive(false);
    Step(2);
    EXPECT_TRUE(worker.log.empty());
    worker.GetObject().SetActive(true);
    Step(1);
    EXPECT_TRUE(worker.log.empty()) << "deactivation ends routines for good";

    worker.StartRoutine(Forever(worker));
    scene().Destroy(worker.GetObject());
    Step(3);
    EXPECT_EQ(scene().GetRoutines().RunningCount(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsAnError) {
    worker.GetObject().SetActive(false);
    // The returned handle is empty, and a single error is logged.
    EXPECT_FALSE(worker.StartRoutine(Forever(worker)));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(RoutineTest, DelayedCallsByNameRunOnScaledTime) {
    worker.Invoke("Ping", 0.5f);
    worker.Invoke("Ping", 0);
    Step(31);
    // The zero delay runs on the next frame, ahead of the call made earlier with half a second,
    // which is due at frame 30.
    EXPECT_THAT(worker.log, ElementsAre("Ping@1", "Ping@30"));

    worker.log.clear();
    worker.Invoke("Ping", 0.1f);
    worker.CancelInvoke("Ping");
    // The cancelled call was due after 6 frames (0.1 * 60), so 10 are enough to show that it never
    // runs.
    Step(10);
    EXPECT_TRUE(worker.log.empty());
}

TEST_F(RoutineTest, UnknownMethodNameLogsAnErrorAndSchedulesNothing) {
    worker.Invoke("Pong", 0);
    Step();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Invoke: Worker has no method named \"Pong\""));
    EXPECT_TRUE(worker.log.empty());
}
