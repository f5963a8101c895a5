#include "game/throw/DragManager.h"

#include "engine/input/TouchScript.h"
#include "tests/game/throw/ThrowScene.h"

#include <sstream>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {
std::string Format(Vec3 v) {
    std::ostringstream s;
    s << "drag(" << v.x << "," << v.y << ")";
    return s.str();
}
} // namespace

class DragManagerTest : public ThrowScene {
protected:
    DragManagerTest() {
        drag = Spawn("Drag", [](SceneObject& o) {
                   o.AddComponent<DragManager>();
               }).GetComponent<DragManager>();
        // Controls sit along the left edge of the screen.
        input.SetPointerOverUIHook([](int, Vec3 p) { return p.x < 50; });
        Listen();
    }

    // Notes every event of the three streams the game reads, in delivery order.
    void Listen() {
        keep.push_back(drag->OnStartedDragging().Subscribe([this] { events.push_back("start"); }));
        keep.push_back(
            drag->OnDragged().Subscribe([this](Vec3 d) { events.push_back(Format(d)); }));
        keep.push_back(drag->OnEndedDragging().Subscribe([this] { events.push_back("end"); }));
    }

    // Plays a touch script from the next frame on, and a few frames more.
    void Play(const std::string& script) {
        auto parsed = ParseTouchScript(script);
        ASSERT_TRUE(parsed.IsValid()) << parsed.ErrorMessage();
        const int frames = static_cast<int>(parsed->back().frame) + 3;
        touches.SetScript(std::move(parsed).Get());
        Step(frames);
    }

    DragManager* drag = nullptr;
    std::vector<std::string> events;
    std::vector<Subscription> keep;
};

struct DragCase {
    const char* name;
    const char* script;
    std::vector<std::string> expected;
};

class DragEvents : public DragManagerTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragEvents, OneTouchAsTheGameSeesIt) {
    drag->ObserveDragging();
    Play(GetParam().script);
    EXPECT_THAT(events, ElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Touches, DragEvents,
    ::testing::Values(
        DragCase{"Tap", "0 down 100 100\n1 up 100 100", {"start", "drag(0,0)", "end"}},
        DragCase{"MovesGiveDeltas",
                 "0 down 100 100\n1 move 110 100\n2 move 110 130\n3 up 110 130",
                 {"start", "drag(0,0)", "drag(10,0)", "drag(0,30)", "end"}},
        DragCase{"HeldStillFramesCountNothing",
                 "0 down 100 100\n1 move 105 100\n6 up 105 100",
                 {"start", "drag(0,0)", "drag(5,0)", "end"}},
        DragCase{"SecondFingerIgnored",
                 "0 down 100 100\n1 down 300 300 1\n2 move 300 340 1\n3 up 300 340 1\n"
                 "4 move 100 110\n5 up 100 110",
                 {"start", "drag(0,0)", "drag(0,10)", "end"}},
        DragCase{"ButtonPressGivesNothing", "0 down 20 100\n1 move 25 100\n2 up 25 100", {}},
        // No start and no pairing, but the end off the UI still counts.
        DragCase{"BeganOnUIEndedOffIt",
                 "0 down 20 100\n1 move 120 100\n2 move 130 100\n3 up 130 100",
                 {"end"}},
        DragCase{"EndedOnUIGivesNoEnd",
                 "0 down 100 100\n1 move 30 100\n2 up 30 100",
                 {"start", "drag(0,0)"}},
        // A cancel (the window lost focus) ends the drag as a lift does, and its pairing must
        // not turn the next touch's first position into a jump, nor double its deltas.
        DragCase{
            "CancelledTouchEndsLikeALift",
            "0 down 100 100\n1 move 110 100\n2 cancel 110 100\n"
            "3 down 200 200\n4 move 200 210\n5 up 200 210",
            {"start", "drag(0,0)", "drag(10,0)", "end", "start", "drag(0,0)", "drag(0,10)", "end"}},
        DragCase{"CancelOverTheUIGivesNoEnd",
                 "0 down 100 100\n1 move 30 100\n2 cancel 30 100",
                 {"start", "drag(0,0)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DragManagerTest, NothingBeforeObservingAndAfterDispose) {
    Play("0 down 100 100\n1 up 100 100");
    EXPECT_THAT(events, IsEmpty());

    drag->ObserveDragging();
    drag->Dispose();
    drag->Dispose();
    Play("0 down 100 100\n1 up 100 100");
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(DragManagerTest, ObservingTwiceKeepsOneSetOfPolls) {
    drag->ObserveDragging();
    drag->ObserveDragging();
    Play("0 down 100 100\n1 move 104 100\n2 up 104 100");
    EXPECT_THAT(events, ElementsAre("start", "drag(0,0)", "drag(4,0)", "end"));
}

TEST_F(DragManagerTest, DestroyingTheObjectEndsThePolls) {
    drag->ObserveDragging();
    scene().Destroy(drag->GetObject());
    Step();
    Play("0 down 100 100\n1 up 100 100");
    EXPECT_THAT(events, IsEmpty());
}

// The game counts drag events for its release (more than 15) and the end of spin-up (more
// than 50): one touch gives one event at its start plus one per frame with movement.
TEST_F(DragManagerTest, CountedEventsAtTheGameThresholds) {
    Thrower& thrower = BuildThrower();
    drag->ObserveDragging();
    Subscription spin = drag->OnDragged().Subscribe([&] { thrower.AddRotateSpeed(); });
    for (int moves : {14, 15, 49, 50}) {
        SCOPED_TRACE(moves);
        const float before = thrower.AddedFrameCount();
        std::string script = "0 down 100 100\n";
        for (int i = 1; i <= moves; ++i)
            script += std::to_string(i) + " move " + std::to_string(100 + i) + " 100\n";
        // Two held-still frames before the lift count nothing.
        script += std::to_string(moves + 3) + " up " + std::to_string(100 + moves) + " 100\n";
        Play(script);
        EXPECT_EQ(thrower.AddedFrameCount() - before, static_cast<float>(moves + 1));
    }
}
