// The controller's finger: the stick's circle as a drag (a move for each frame it turns), the
// press button's hold, and the finger shared with the mouse never pressed twice.
#include "engine/input/ControllerFinger.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"

#include "tests/support/SceneTest.h"

#include <cmath>
#include <string>

namespace {

class ControllerFingerTest : public SceneTest {
protected:
    ControllerFingerTest()
        : input(Input::Install(engine)), source(input.EmplaceSource<ScriptedTouchSource>(engine)) {}

    // One frame: the stick at `stick`, then what the game saw ("-" for no touch).
    std::string Frame(Vec2 stick) {
        finger.Stick(source, stick, centre, 50);
        return Step1();
    }
    std::string Step1() {
        Step();
        if (input.TouchCount() == 0) return "-";
        const Touch t = input.GetTouch(0);
        last = t.position;
        switch (t.phase) {
        case TouchPhase::Began: return "B";
        case TouchPhase::Moved: return "M";
        case TouchPhase::Stationary: return "S";
        case TouchPhase::Ended: return "E";
        case TouchPhase::Canceled: return "C";
        }
        return "?";
    }
    static Vec2 At(float angle, float length = 1) {
        return {length * std::cos(angle), length * std::sin(angle)};
    }

    Input& input;
    ScriptedTouchSource& source;
    ControllerFinger finger;
    Vec3 centre{270, 400, 0};
    Vec3 last{};
};

TEST_F(ControllerFingerTest, CirclingTheStickIsADragAroundTheCentre) {
    EXPECT_EQ(Frame(At(0, 0.3f)), "-") << "a small push is the dead zone";
    EXPECT_EQ(Frame(At(0)), "B");
    EXPECT_NEAR(last.x, 320, 0.01);
    EXPECT_NEAR(last.y, 400, 0.01);
    std::string seen;
    for (int i = 1; i <= 5; ++i) seen += Frame(At(0.35f * i));
    EXPECT_EQ(seen, "MMMMM") << "each frame's turn is one drag event";
    EXPECT_NEAR(std::hypot(last.x - centre.x, last.y - centre.y), 50, 0.01);
    EXPECT_EQ(Frame(At(1.75f, 0.9f)), "S") << "held still, it counts nothing";
    EXPECT_EQ(Frame(At(1.75f, 0.3f)), "S") << "between the thresholds it stays down";
    EXPECT_EQ(Frame(At(0, 0.1f)), "E") << "let go, it lifts";
    EXPECT_EQ(Frame({}), "-");
    // Turning through the half turn takes the short way, not a jump the long way round.
    EXPECT_EQ(Frame(At(3.1f)), "B");
    EXPECT_EQ(Frame(At(-3.1f)), "M");
    EXPECT_NEAR(std::atan2(last.y - centre.y, last.x - centre.x), -3.1f, 0.01);
}

TEST_F(ControllerFingerTest, ThePressButtonHoldsWhereItIsToldAndTheStickWaits) {
    finger.PressDown(source, {100, 200, 0});
    EXPECT_EQ(Step1(), "B");
    EXPECT_EQ(last, (Vec3{100, 200, 0}));
    EXPECT_EQ(Frame(At(0)), "S") << "the stick does not move a held press";
    finger.PressUp(source);
    EXPECT_EQ(Step1(), "E");
    // A quick press and release within one frame still reaches the game as both.
    finger.PressDown(source, {100, 200, 0});
    finger.PressUp(source);
    EXPECT_EQ(Step1(), "B");
    EXPECT_EQ(Step1(), "E");
    finger.Tap(source, {10, 20, 0});
    EXPECT_EQ(Step1(), "B");
    EXPECT_EQ(Step1(), "E");
}

TEST_F(ControllerFingerTest, AFingerTheMouseHoldsIsLeftAloneAndCancelLiftsNothing) {
    source.Press(5, 5, 0);
    EXPECT_EQ(Step1(), "B");
    finger.PressDown(source, {100, 200, 0});
    finger.Tap(source, {100, 200, 0});
    EXPECT_EQ(Frame(At(0)), "S");
    EXPECT_FALSE(finger.Down());
    source.Release(0);
    EXPECT_EQ(Step1(), "E");
    // Going to the background mid-spin cancels the stick's finger.
    EXPECT_EQ(Frame(At(0)), "B");
    finger.Cancel(source);
    EXPECT_EQ(Step1(), "C");
    EXPECT_FALSE(finger.Down());
}

} // namespace
