// The every-frame tick: once per frame, after the per-frame steps, until ended.
#include "tests/support/SceneTest.h"

#include "engine/reactive/Reactive.h"

using ::testing::ElementsAre;

class EveryUpdateTest : public SceneTest {};

TEST_F(EveryUpdateTest, TicksOncePerFrameAfterUpdateStepsUntilDisposed) {
    SpawnRecorded("a");
    Step();
    // The first frame's lines are cleared, so the expectation below covers the repeating part
    // alone.
    steps->lines.clear();
    Subscription s = EveryUpdate(engine).Subscribe(
        [&](uint64_t n) { steps->lines.push_back("tick" + std::to_string(n)); });
    // The count starts at 0 for the subscription, although the engine has already run a frame.
    Step(2);
    EXPECT_THAT(steps->lines, ElementsAre("a.Update", "tick0", "a.Update", "tick1"));

    s.Dispose();
    steps->lines.clear();
    Step();
    EXPECT_THAT(steps->lines, ElementsAre("a.Update"));
}

TEST_F(EveryUpdateTest, TakeUntilAndWhereShapeTheTicks) {
    EventStream<Unit> stop;
    std::vector<uint64_t> ticks;
    bool odd = false;
    // The predicate flips on each tick and lets the first through: ticks 0 to 3 meet true, false,
    // true, false, so 0 and 2 arrive. After the stop, three more frames add nothing.
    Subscription s = EveryUpdate(engine)
                         .TakeUntil(stop)
                         .Where([&] { return odd = !odd; })
                         .Subscribe([&](uint64_t n) { ticks.push_back(n); });
    Step(4);
    stop.OnNext();
    Step(3);
    EXPECT_THAT(ticks, ElementsAre(0u, 2u));
    EXPECT_TRUE(s.IsDisposed());
}

TEST_F(EveryUpdateTest, BoundTickEndsWithItsObject) {
    SceneObject& owner = Spawn("owner");
    int ticks = 0;
    EveryUpdate(engine).Subscribe([&] { ++ticks; }).AddTo(owner);
    Step();
    // Destroy takes effect during the next frame, so the count is one tick before the call and one
    // in that frame.
    scene().Destroy(owner);
    Step(); // still ticks in the frame its destruction completes
    Step(2);
    EXPECT_EQ(ticks, 2);
}
