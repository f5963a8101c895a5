// Engines side by side in one process: each keeps its own clocks, screen, input, handles,
// scene and services, and the steps that only the engine's thread may take assert elsewhere.
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"
#include "engine/prefs/MemoryPrefsStore.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Notes, each frame, what its own engine shows it: the scaled delta and the touches.
class Watcher : public Component {
public:
    std::vector<float> deltas;
    std::vector<int> touches;
    int resumed = 0;

protected:
    void Start() override { StartRoutine(WaitHalfASecond()); }
    void Update() override {
        deltas.push_back(GetTime().DeltaTime());
        const Input* input = Input::Find(GetEngine());
        touches.push_back(input ? input->TouchCount() : -1);
    }

private:
    Routine WaitHalfASecond() {
        co_await WaitSeconds{0.5f};
        ++resumed;
    }
};

struct Side {
    Engine engine;
    ScriptedTouchSource& finger = Input::Install(engine).EmplaceSource<ScriptedTouchSource>(engine);
    Watcher& watcher = engine.GetScene().Spawn("watcher").AddComponent<Watcher>();
};

} // namespace

TEST(EnginesTest, TwoEnginesSteppedAlternatelyKeepTheirClocksInputAndObjectsApart) {
    Side a, b;
    a.engine.GetTime().SetTimeScale(0.5f);
    a.engine.GetScreen().SetSize(100, 200);
    b.finger.Press(10, 10);

    for (int i = 0; i < 40; ++i) {
        a.engine.RunFrame();
        if (i % 2 == 0) b.engine.RunFrame();
    }

    EXPECT_EQ(a.engine.GetTime().FrameCount(), 40u);
    EXPECT_EQ(b.engine.GetTime().FrameCount(), 20u);
    EXPECT_NEAR(a.engine.GetTime().SinceStart(), 40 / 60.0 * 0.5, 1e-9);
    EXPECT_NEAR(b.engine.GetTime().SinceStart(), 20 / 60.0, 1e-9);
    EXPECT_FLOAT_EQ(a.watcher.deltas.back(), 0.5f / 60);
    EXPECT_FLOAT_EQ(b.watcher.deltas.back(), 1.0f / 60);
    // Each routine waits half a second of its own engine's game time.
    EXPECT_EQ(a.watcher.resumed, 0) << "a has run a third of a second of game time";
    EXPECT_EQ(b.watcher.resumed, 0);
    for (int i = 0; i < 12; ++i) b.engine.RunFrame();
    EXPECT_EQ(b.watcher.resumed, 1);
    EXPECT_EQ(a.watcher.resumed, 0);

    // The press went to b's input only.
    EXPECT_EQ(a.watcher.touches, std::vector<int>(40, 0));
    EXPECT_EQ(b.watcher.touches.front(), 1);
    EXPECT_EQ(b.engine.GetScreen().Width(), Screen::DEFAULT_WIDTH);
    EXPECT_EQ(a.engine.GetScreen().Width(), 100);

    EXPECT_EQ(a.engine.GetScene().Objects().size(), 1u);
    EXPECT_EQ(b.engine.GetScene().Objects().size(), 1u);
    EXPECT_NE(&a.watcher.GetEngine(), &b.watcher.GetEngine());
}

TEST(EnginesTest, HandlesOfOneEngineNeverNameTheOtherOnesObjects) {
    Engine a, b;
    SceneObject& inA = a.GetScene().Spawn("same slot");
    SceneObject& inB = b.GetScene().Spawn("same slot");
    // Each table hands out its own first slot: equal ids, told apart by their table.
    ASSERT_EQ(inA.Id(), inB.Id());
    ASSERT_NE(inA.Table(), inB.Table());
    Ref<SceneObject> refA = inA;
    Ref<SceneObject> refB = inB;
    const HandleId idB = inB.Id();

    b.GetScene().Destroy(inB);
    b.RunFrame();
    EXPECT_EQ(refB, nullptr);
    EXPECT_EQ(refA.Get(), &inA) << "b's destruction leaves a's object alive";

    // A slot b reuses for a new object does not bring the old handle back either.
    SceneObject& next = b.GetScene().Spawn("next");
    EXPECT_EQ(next.Id().index, idB.index);
    EXPECT_NE(next.Id().generation, idB.generation);
    EXPECT_EQ(refB, nullptr);
    EXPECT_NE(refA, Ref<SceneObject>(next));
}

TEST(EnginesTest, ServicesBelongToTheEngineTheyWereGivenTo) {
    Engine a, b;
    MemoryPrefsStore store;
    Prefs::Install(a, store);
    EXPECT_EQ(Prefs::Find(a), &store);
    EXPECT_EQ(Prefs::Find(b), nullptr);
    EXPECT_EQ(Input::Find(a), nullptr) << "no input system until one is installed";
    Input& input = Input::Install(b);
    EXPECT_EQ(Input::Find(b), &input);
    EXPECT_EQ(Input::Find(a), nullptr);
}

using EnginesDeathTest = ::testing::Test;

TEST_F(EnginesDeathTest, ADeadTargetThroughARefAsserts) {
    Engine engine;
    SceneObject& o = engine.GetScene().Spawn("gone");
    Ref<SceneObject> ref = o;
    engine.GetScene().Destroy(o);
    engine.RunFrame();
    EXPECT_DEATH((void)ref->Name(), "target is gone");
    EXPECT_DEATH((void)*ref, "target is gone");
}

TEST_F(EnginesDeathTest, OnlyTheEnginesThreadChangesItsSceneOrRunsItsFrames) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Engine engine;
    auto elsewhere = [](auto work) { std::thread(work).join(); };
    EXPECT_DEATH(elsewhere([&] { engine.GetScene().Spawn("late"); }), "engine's thread");
    EXPECT_DEATH(elsewhere([&] { engine.GetScene().LoadScene("other"); }), "engine's thread");
    EXPECT_DEATH(elsewhere([&] { engine.RunFrame(); }), "engine's own thread");
    EXPECT_DEATH(elsewhere([&] { engine.GetDispatcher().Drain(); }), "its own thread");
    // Posting is what other threads are for.
    elsewhere([&] { engine.GetDispatcher().Post([] {}); });
    EXPECT_EQ(engine.GetDispatcher().Pending(), 1u);
}
