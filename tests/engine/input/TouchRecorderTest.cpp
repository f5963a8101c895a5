// Recorded touches replayed as a script: the same touches, phases, positions and fingers in the
// same frames, counted from the recording's start; a finger held from before it is left out.
#include "engine/input/TouchRecorder.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"
#include "engine/input/TouchScript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {
// One frame's touches as text: "<finger> <phase> <x> <y>" each.
std::string Describe(const std::vector<Touch>& touches) {
    std::ostringstream out;
    for (const Touch& t : touches)
        out << t.fingerId << ' ' << static_cast<int>(t.phase) << ' ' << t.position.x << ' '
            << t.position.y << ' ' << t.deltaPosition.x << ' ' << t.deltaPosition.y << "; ";
    return out.str();
}

// Runs `frames` frames of a fresh engine whose finger `drive` moves before each (0-based); the
// recorder starts before frame `startAt`. Returns each frame's touches from the start on.
std::vector<std::string> RunTouches(int frames, int startAt,
                                    const std::function<void(int, ScriptedTouchSource&)>& drive,
                                    std::ostream* record, std::vector<TouchEvent> script = {}) {
    Engine engine;
    Input& input = Input::Install(engine);
    auto& finger = input.EmplaceSource<ScriptedTouchSource>();
    TouchRecorder* recorder =
        record ? &engine.AddSystem<TouchRecorder>(*record, std::vector<std::string>{"a test"})
               : nullptr;
    std::vector<std::string> seen;
    for (int f = 0; f < frames; ++f) {
        if (f == startAt) {
            if (recorder) recorder->StartAt(Time::FrameCount() + 1);
            if (!record) finger.SetScript(script);
        }
        if (drive) drive(f, finger);
        engine.RunFrame();
        if (f >= startAt) seen.push_back(Describe(Input::Touches()));
    }
    return seen;
}
} // namespace

TEST(TouchRecorder, AReplayOfTheRecordingGetsTheSameTouchesInTheSameFrames) {
    // Two fingers, moves merged into one frame, a press and a lift given together, fractional
    // and edge positions, a cancel.
    auto drive = [](int f, ScriptedTouchSource& s) {
        switch (f) {
        case 3: s.Press(10, 10); break;
        case 5: s.MoveTo(20.25f, 30.5f); break;
        case 6:
            s.Release();
            s.Press(100, 200, 1);
            break;
        case 7:
            s.MoveTo(101, 199, 1);
            s.MoveTo(539.99994f, 0, 1);
            break;
        case 9: s.Press(1.0f / 3, 2.0f / 3); break;
        case 10: s.Release(1); break;
        case 12:
            s.Press(7, 7, 2);
            s.Release(2);
            break;
        case 14: s.MoveTo(5, 5); break;
        case 15: s.Cancel(); break;
        }
    };
    std::ostringstream text;
    const std::vector<std::string> original = RunTouches(20, 3, drive, &text);

    TouchScriptResult parsed =
        ParseTouchScript(text.str(), {.screenWidth = 540, .screenHeight = 960});
    ASSERT_TRUE(parsed.IsValid()) << parsed.ErrorMessage() << "\n" << text.str();
    EXPECT_THAT(text.str(), ::testing::StartsWith("# a test\n# screen 540x960\n0 down 10 10\n"))
        << "frame 0 is the one the recording starts at";
    EXPECT_EQ(RunTouches(20, 3, {}, nullptr, *parsed), original) << text.str();
}

TEST(TouchRecorder, AFingerHeldFromBeforeTheStartIsLeftOutUntilItLifts) {
    auto drive = [](int f, ScriptedTouchSource& s) {
        if (f == 1) s.Press(10, 10);
        if (f == 4) s.MoveTo(12, 12);
        if (f == 6) s.Release();
        if (f == 8) s.Press(30, 40);
    };
    std::ostringstream text;
    RunTouches(10, 3, drive, &text);
    EXPECT_EQ(text.str(), "# a test\n# screen 540x960\n5 down 30 40\n");
}
