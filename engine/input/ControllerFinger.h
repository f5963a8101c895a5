// A game controller (or the keyboard) as one finger of the touch path, so the game sees the
// same touches a player's finger would give and a recording of them replays as a script. The
// left stick pushed out puts the finger down on a circle around the spin centre and moves it
// round as the stick turns, so the drag rules count it as they count a drag; letting the stick
// go lifts it. The press button puts the finger down where the caller says (the focused control,
// or the play field to boost) and lifts it when the button comes up.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UITypes.h"

class ScriptedTouchSource;

class ControllerFinger {
public:
    // Stick deflections (0..1) that put the finger down and lift it again: apart, so a stick
    // wobbling around one value neither taps nor lifts.
    static constexpr float PRESS_AT = 0.5f;
    static constexpr float LIFT_BELOW = 0.25f;
    // The circle's radius, as a share of the screen's width (the bot's spin circle).
    static constexpr float RADIUS = 0.12f;
    // A turn smaller than this (radians) is the stick held still: no drag event.
    static constexpr float MIN_TURN = 0.01f;

    explicit ControllerFinger(int fingerId = 0) : _id(fingerId) {}

    // The left stick this frame (x right, y up, each -1..1), circling `centre` (screen pixels)
    // at `radius`. Ignored while the press button holds the finger.
    void Stick(ScriptedTouchSource& source, Vec2 stick, Vec3 centre, float radius);
    // The press button went down: the finger goes down at `at`, unless the stick holds it.
    void PressDown(ScriptedTouchSource& source, Vec3 at);
    // The press button came up: the finger it put down lifts.
    void PressUp(ScriptedTouchSource& source);
    // A press and lift at `at` (the two reach the game a frame apart); nothing while held.
    void Tap(ScriptedTouchSource& source, Vec3 at);
    // The controller went away or the window lost focus: the finger is cancelled, not lifted.
    void Cancel(ScriptedTouchSource& source);

    // The finger is down by the controller's doing.
    bool Down() const { return _holder != Holder::None; }
    bool StickHolds() const { return _holder == Holder::Stick; }
    int FingerId() const { return _id; }

private:
    enum class Holder { None, Stick, Press };
    int _id;
    Holder _holder = Holder::None;
    float _angle = 0;
};
