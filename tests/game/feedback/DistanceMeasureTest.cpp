/*
 * Checks how a flight is measured from a start marker, shown on a label and ended by a single
 * callback. The fixture puts marker, label, measure and target in one scene; tests move the target
 * by hand, and stepping a frame lets the measure read the position and keep the best distance. A
 * flight ends two game seconds after its last new best, or at once when the target leaves the
 * world, while Clear drops it without a callback. Ends collect in one shared list, so the case
 * tables that run several flights empty it before each.
 */
#include "game/feedback/DistanceMeasure.h"
#include "engine/core/Time.h"
#include "game/feedback/DistanceView.h"

#include "tests/support/SceneTest.h"

#include <limits>
#include <optional>

class DistanceMeasureTest : public SceneTest {
protected:
    DistanceMeasureTest() {
        start = &Spawn("Start");
        SceneObject& label = Spawn("DistanceLabel", [&](SceneObject& o) {
            text = &o.AddComponent<Text>();
            o.AddComponent<DistanceView>()._distanceText = *text;
        });
        view = label.GetComponent<DistanceView>();
        measure = &Spawn("DistanceMeasure").AddComponent<DistanceMeasure>();
        measure->_startPos = *start;
        measure->_distanceView = *view;
        saw = &Spawn("Saw");
        Step(); // first frames
    }
    // Starts measuring the saw; every end is noted with the frame it came in.
    void Measure() {
        measure->StartMeasuring(*saw, [this](float d) {
            ends.push_back({d, engine.GetTime().FrameCount()});
        });
    }
    // Only places the saw; the measure notices the new position in the next Step.
    void MoveSaw(Vec3 p) { saw->GetTransform().SetPosition(p); }
    const std::string& Label() const { return text->GetText(); }

    struct End {
        float distance;
        uint64_t frame;
    };
    SceneObject* start = nullptr;
    SceneObject* saw = nullptr;
    Text* text = nullptr;
    DistanceView* view = nullptr;
    DistanceMeasure* measure = nullptr;
    std::vector<End> ends;
};

TEST_F(DistanceMeasureTest, MetresOnTheHorizontalPlaneFromTheStartMarker) {
    struct Case {
        Vec3 start, point;
        float metres;
    };
    // The distance is the length over x and z divided by 4: {12, 0, 16} is 20 units long, so 5
    // metres.
    const Case cases[] = {
        {{0, 0, 0}, {40, 7, 0}, 10},  // 4 units a metre; height never counts
        {{0, 0, 0}, {0, -30, -8}, 2}, // behind the marker is as far as in front
        {{0, 0, 0}, {12, 0, 16}, 5},  // across the course too
        {{4, 9, 4}, {4, 0, 0}, 1},    // from wherever the marker stands
        {{4, 9, 4}, {4, 100, 4}, 0},
    };
    for (const Case& c : cases) {
        start->GetTransform().SetPosition(c.start);
        EXPECT_NEAR(measure->PositionToDistance(c.point), c.metres, 1e-5);
    }
}

TEST_F(DistanceMeasureTest, LabelShowsTwoDecimalsAndAMetreSign) {
    // The text is rounded, not cut off: 99.999 shows as 100.00.
    const std::pair<float, const char*> cases[] = {
        {2.5f, "2.50 m"}, {0, "0.00 m"}, {3.14159f, "3.14 m"}, {99.999f, "100.00 m"}};
    for (auto [distance, shown] : cases) {
        view->SetDistance(distance);
        EXPECT_EQ(Label(), shown);
    }
}

TEST_F(DistanceMeasureTest, BestSoFarEndsTwoGameSecondsAfterTheLastNewBest) {
    struct Move {
        int frame; // frames after measuring starts
        Vec3 to;
    };
    struct Case {
        const char* name;
        std::vector<Move> moves;
        std::optional<float> endsWith; // metres
        int endFrame;                  // frames after measuring starts
    };
    // Two seconds are 120 frames. In the first case 48 units make 12 m at frame 1, and the fall
    // back at frame 30 does not restart the wait, so the end is due at 121. In the second, 11 m at
    // frame 115 moves the end from 121 to 235. In the third only the height changes, so there is
    // no best to wait on.
    const Case cases[] = {
        {"rolls back from 12 m to 9 m", {{1, {48, 0, 0}}, {30, {36, 3, 0}}}, 12, 1 + 120},
        {"a new best 1.9 s later restarts the wait",
         {{1, {40, 0, 0}}, {1 + 114, {44, 0, 0}}},
         11,
         1 + 114 + 120},
        {"never past the start", {{1, {0, 5, 0}}}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        MoveSaw({0, 0, 0});
        Measure();
        const uint64_t begin = engine.GetTime().FrameCount();
        size_t next = 0;
        // 400 frames run well past the latest end, due at frame 235.
        for (int frame = 1; frame <= 400; ++frame) {
            while (next < c.moves.size() && c.moves[next].frame == frame)
                MoveSaw(c.moves[next++].to);
            Step();
        }
        if (!c.endsWith) {
            EXPECT_TRUE(ends.empty());
            EXPECT_TRUE(measure->IsMeasuring());
            continue;
        }
        ASSERT_EQ(ends.size(), 1u) << "the callback fires once";
        EXPECT_NEAR(ends[0].distance, *c.endsWith, 1e-4);
        // One frame of slack, since summed frame times can cross two seconds a frame early or
        // late.
        EXPECT_NEAR(double(ends[0].frame - begin), c.endFrame, 1);
        EXPECT_FALSE(measure->IsMeasuring());
        EXPECT_EQ(Label(), DistanceView::Format(ends[0].distance)) << "the label keeps the best";
        // 50 m would be a new best if the measure were still following the saw.
        MoveSaw({200, 0, 0});
        Step(200);
        EXPECT_EQ(ends.size(), 1u) << "idle after the end";
    }
}

TEST_F(DistanceMeasureTest, ClearHidesTheLabelAndStartShowsItAgainAtZero) {
    MoveSaw({40, 7, 0});
    Measure();
    EXPECT_TRUE(view->GetObject().ActiveSelf());
    Step();
    EXPECT_EQ(Label(), "10.00 m");
    Step(130);
    ASSERT_EQ(ends.size(), 1u);

    measure->Clear();
    EXPECT_FALSE(view->GetObject().ActiveSelf());
    EXPECT_EQ(Label(), "0.00 m");
    EXPECT_EQ(measure->Distance(), 0);

    Measure();
    EXPECT_TRUE(view->GetObject().ActiveSelf());
    // The saw still stands 10 m out, but no frame has run since the start, so the label has only
    // been reset.
    EXPECT_EQ(Label(), "0.00 m");
}

TEST_F(DistanceMeasureTest, ClearDropsAPendingEndSoItCannotEndTheNextFlight) {
    MoveSaw({40, 0, 0});
    Measure();
    Step(60); // an end is due in one more second
    measure->Clear();
    MoveSaw({0, 0, 0});
    Measure();
    // 60 + 90 frames pass the moment the first flight's end was due, so a wait that outlived Clear
    // would show up here.
    Step(90);
    EXPECT_TRUE(ends.empty()) << "the next flight has not gone past the start yet";
    EXPECT_TRUE(measure->IsMeasuring());
}

TEST_F(DistanceMeasureTest, DestroyedTargetStopsTheMeasuringStep) {
    MoveSaw({40, 0, 0});
    Measure();
    Step();
    scene().Destroy(*saw);
    Step(); // the destruction completes at the end of this frame
    EXPECT_NEAR(measure->Distance(), 10, 1e-4);
    // The wait runs on without a target and needs no further position to finish.
    Step(130);
    EXPECT_EQ(ends.size(), 1u) << "the pending end still reports the best";
}

TEST_F(DistanceMeasureTest, WeaponThatLeavesTheWorldEndsAtOnceWithTheBestInsideIt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Vec3 gone;
    };
    // Each position must be rejected before it counts as a best: {200, -60, 0} would otherwise
    // report 50 m, not 10. In the last case the components are finite, but squaring 3e38 overflows
    // a float to infinity.
    const Case cases[] = {
        {"below the kill height", {200, -60, 0}},
        {"a NaN position", {nan, 0, 0}},
        {"an infinite position", {0, 0, inf}},
        {"too far for a float distance", {0, 0, 3e38f}},
    };
    measure->_killHeight = -50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        MoveSaw({0, 0, 0});
        Measure();
        MoveSaw({40, -49, 0}); // 10 m, still inside
        Step();
        MoveSaw(c.gone);
        // Read before the step that sees the bad position, so the end belongs to the count after
        // it.
        const uint64_t gone = engine.GetTime().FrameCount();
        Step();
        ASSERT_EQ(ends.size(), 1u) << "ended in the frame it left";
        EXPECT_EQ(ends[0].frame, gone + 1);
        EXPECT_NEAR(ends[0].distance, 10, 1e-4);
        EXPECT_EQ(Label(), "10.00 m");
        EXPECT_FALSE(measure->IsMeasuring());
        Step(200);
        EXPECT_EQ(ends.size(), 1u) << "the wait of the last best does not end it again";
    }
}
