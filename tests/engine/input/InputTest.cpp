/*
 * Feeds finger events to Input through a ScriptedTouchSource, runs frames and checks what a game
 * would read back. Events come from a parsed script, a list built in code or direct calls such as
 * Press, and wait in the source until a frame takes them. A frame reports one phase for a finger,
 * so events that come faster are merged or spread over later frames. The static Input reads answer
 * from the instance the fixture installs into its engine.
 */
#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"

#include "engine/core/Time.h"
#include "tests/support/SceneTest.h"

#include <string>

namespace {
std::string PhaseName(TouchPhase p) {
    switch (p) {
    case TouchPhase::Began: return "B";
    case TouchPhase::Moved: return "M";
    case TouchPhase::Stationary: return "S";
    case TouchPhase::Ended: return "E";
    case TouchPhase::Canceled: return "C";
    }
    return "?";
}

// "<finger><phase>" for every touch of the frame, space separated; "-" when there is none.
std::string FrameTouches() {
    std::string out;
    for (int i = 0; i < Input::TouchCount(); ++i) {
        Touch t = Input::GetTouch(i);
        if (!out.empty()) out += ' ';
        out += std::to_string(t.fingerId) + PhaseName(t.phase);
    }
    return out.empty() ? "-" : out;
}
} // namespace

class InputTest : public SceneTest {
protected:
    InputTest() : input(Input::Install(engine)) {}

    // Runs `frames` frames and notes what the touches were in each.
    std::vector<std::string> Record(int frames) {
        std::vector<std::string> seen;
        for (int i = 0; i < frames; ++i) {
            Step();
            seen.push_back(FrameTouches());
        }
        return seen;
    }

    // A line is frame, action, x, y and an optional finger, 0 when left out; pause and resume take
    // no position. Frame 0 is the next frame to run.
    ScriptedTouchSource& Script(const char* text) {
        auto parsed = ParseTouchScript(text);
        EXPECT_TRUE(parsed.IsValid());
        return input.EmplaceSource<ScriptedTouchSource>(*parsed);
    }

    Input& input;
};

TEST_F(InputTest, NothingWithoutASource) {
    Step(2);
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::IsPointerOverUI(0));
}

TEST_F(InputTest, ScriptedFingerReportsOnePhaseAFrameLikeATouchScreen) {
    Script("0 down 100 100\n"
           "2 move 100 100\n" // a move to where it is: still stationary
           "3 move 110 100\n"
           "3 move 130 90\n" // merged into one Moved frame
           "5 up 130 90\n"
           "7 down 50 50\n"
           "7 up 50 50\n"); // a tap within one frame: Began, then Ended next frame
    // The finger is absent in frame 6, and the press in frame 7 starts a new touch. Its release
    // waits for frame 8, or a game reading one phase a frame would miss half the tap.
    EXPECT_EQ(Record(10),
              (std::vector<std::string>{"0B", "0S", "0S", "0M", "0S", "0E", "-", "0B", "0E", "-"}));
}

TEST_F(InputTest, PositionsAndDeltasFollowTheFinger) {
    Script("0 down 100 200\n1 move 110 205\n3 up 140 205");
    Step();
    EXPECT_EQ(Input::GetTouch(0).position, (Vec3{100, 200, 0}));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec3{});
    Step();
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec3{10, 5, 0}));
    // Frame 2 has no event; frame 3 lifts the finger at a new place, which the Ended touch reports
    // without a Moved frame before it.
    Step(2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, (Vec3{140, 205, 0}));
    Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::PointerPosition(), (Vec3{140, 205, 0})) << "the pointer stays where it was";
}

TEST_F(InputTest, FingersKeepTheOrderTheyWentDownIn) {
    Script("0 down 10 10 0\n"
           "1 down 20 20 1\n"
           "2 up 10 10 0\n"
           "3 down 30 30 0\n" // finger 0 again: now second
           "4 up 20 20 1\n"
           "4 cancel 30 30 0\n");
    // A lifted finger keeps its place for its Ended frame and then leaves the list, so finger 1
    // moves up to first and finger 0 joins behind it.
    EXPECT_EQ(Record(6), (std::vector<std::string>{"0B", "0S 1B", "0E 1S", "1S 0B", "1E 0C", "-"}));
}

TEST_F(InputTest, ScriptFramesCountFromTheStartFrame) {
    Step(4);
    Script("0 down 1 1\n1 up 1 1");
    EXPECT_EQ(Record(3), (std::vector<std::string>{"0B", "0E", "-"}));

    // With a start frame given, the event's frame 0 means that frame: the third one run from here,
    // after two empty ones.
    input.EmplaceSource<ScriptedTouchSource>(
        std::vector<TouchEvent>{{.frame = 0, .action = TouchAction::Down}}, Time::FrameCount() + 3);
    EXPECT_EQ(Record(4), (std::vector<std::string>{"-", "-", "0B", "0S"}));
}

TEST_F(InputTest, AFarOffScriptFrameWaitsInsteadOfWrappingToNow) {
    // The start frame must be above zero for the sum to overflow: 4 + UINT64_MAX, say, wraps to 3,
    // a frame already past, and the press would fire at once.
    Step(4);
    input.EmplaceSource<ScriptedTouchSource>(
        std::vector<TouchEvent>{{.frame = UINT64_MAX, .action = TouchAction::Down}});
    EXPECT_EQ(Record(3), (std::vector<std::string>{"-", "-", "-"}));
}

TEST_F(InputTest, ScriptedPauseLinesSendThePauseNoticeInTheirFrame) {
    SpawnRecorded("r");
    Script("0 down 1 1\n2 pause\n2 pause\n4 resume\n5 up 1 1");
    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        // Cleared before each frame, so the notices found afterwards belong to that frame. Two
        // pause lines in one frame give two notices; they are not merged.
        steps->lines.clear();
        Step();
        std::string notices;
        for (const std::string& line : steps->lines)
            if (line.find("Pause") != std::string::npos) notices += line + " ";
        seen.push_back(FrameTouches() + " " + notices);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0B ", "0S ", "0S r.Pause(true) r.Pause(true) ",
                                              "0S ", "0S r.Pause(false) ", "0E "}))
        << "the finger is left as it was";
}

TEST_F(InputTest, BotCallsTakeEffectInTheNextFrame) {
    auto& bot = input.EmplaceSource<ScriptedTouchSource>();
    bot.Press(5, 5);
    EXPECT_TRUE(bot.IsDown());
    Step();
    EXPECT_EQ(FrameTouches(), "0B");
    bot.MoveTo(9, 5);
    Step();
    EXPECT_EQ(FrameTouches(), "0M");
    bot.Release();
    Step();
    EXPECT_EQ(FrameTouches(), "0E");
    EXPECT_EQ(Input::GetTouch(0).position, (Vec3{9, 5, 0})) << "lifted where it last was";

    // With no finger down, both calls log a warning and send nothing to the next frame.
    bot.Release();
    bot.MoveTo(1, 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    Step();
    EXPECT_EQ(FrameTouches(), "-");
}

// A quick click: both calls come before the frame that reports the press.
TEST_F(InputTest, PressAndReleaseInOneFrameLiftWhereThePressWent) {
    auto& bot = input.EmplaceSource<ScriptedTouchSource>();
    bot.Press(5, 5);
    bot.Release();
    // Reports the press at (5,5) and leaves its release queued. Of the calls that follow, the move
    // to (42,60) shares a frame with the release, so it shows as the lift position and not as an
    // M.
    Step();
    bot.Press(40, 60);
    bot.MoveTo(42, 60);
    bot.Release();
    bot.Press(80, 90);
    bot.Cancel();
    std::vector<std::string> seen;
    std::vector<Vec3> at;
    for (int i = 0; i < 5; ++i) {
        Step();
        seen.push_back(FrameTouches());
        at.push_back(Input::TouchCount() ? Input::GetTouch(0).position : Vec3{});
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0E", "0B", "0E", "0B", "0C"}));
    EXPECT_EQ(at,
              (std::vector<Vec3>{{5, 5, 0}, {40, 60, 0}, {42, 60, 0}, {80, 90, 0}, {80, 90, 0}}));
}

TEST_F(InputTest, PointerOverUIAsksTheHookWithTheFingersPosition) {
    Script("0 down 10 900\n0 down 300 100 1");
    std::vector<std::pair<int, Vec3>> asked;
    input.SetPointerOverUIHook([&](int finger, Vec3 at) {
        asked.push_back({finger, at});
        return at.y > 800;
    });
    Step();
    EXPECT_TRUE(Input::IsPointerOverUI(0));
    EXPECT_FALSE(Input::IsPointerOverUI(1));
    // One entry for each query: running the frame did not call the hook. Heights 900 and 100 fall
    // on either side of its limit of 800.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].second, (Vec3{300, 100, 0}));
}
