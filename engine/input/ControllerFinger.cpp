/*
 * Turns stick and button input into press, move and lift calls for one finger id on a scripted
 * touch source. Whichever input put the finger down keeps it in _holder until it lifts or is
 * cancelled, and the other is ignored meanwhile. A press first asks IsDown, so a finger put down
 * by other calls is left alone.
 */
#include "engine/input/ControllerFinger.h"

#include "engine/input/ScriptedTouchSource.h"

#include <cmath>
#include <numbers>

void ControllerFinger::Stick(ScriptedTouchSource& source, Vec2 stick, Vec3 centre, float radius) {
    if (_holder == Holder::Press) return;
    const float length = std::hypot(stick.x, stick.y);
    const bool held = _holder == Holder::Stick;
    if (!held) {
        if (length < PRESS_AT || source.IsDown(_id)) return;
        _angle = std::atan2(stick.y, stick.x);
        source.Press(centre.x + radius * std::cos(_angle), centre.y + radius * std::sin(_angle),
                     _id);
        _holder = Holder::Stick;
        return;
    }
    if (length < LIFT_BELOW) {
        source.Release(_id);
        _holder = Holder::None;
        return;
    }
    const float angle = std::atan2(stick.y, stick.x);
    float turn = angle - _angle;
    // Both angles lie within -pi to pi, so crossing the negative x axis looks like a near full
    // turn: 3.1 to -3.1 gives -6.2, corrected here to about 0.08.
    if (turn > std::numbers::pi_v<float>) turn -= 2 * std::numbers::pi_v<float>;
    if (turn < -std::numbers::pi_v<float>) turn += 2 * std::numbers::pi_v<float>;
    // Returning before _angle is updated lets slow turns add up: steps of 0.004 are reported at
    // the third, when turn reaches 0.012.
    if (std::fabs(turn) < MIN_TURN) return;
    _angle = angle;
    source.MoveTo(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), _id);
}

void ControllerFinger::PressDown(ScriptedTouchSource& source, Vec3 at) {
    if (_holder != Holder::None || source.IsDown(_id)) return;
    source.Press(at.x, at.y, _id);
    _holder = Holder::Press;
}

void ControllerFinger::PressUp(ScriptedTouchSource& source) {
    if (_holder != Holder::Press) return;
    source.Release(_id);
    _holder = Holder::None;
}

void ControllerFinger::Tap(ScriptedTouchSource& source, Vec3 at) {
    if (_holder != Holder::None || source.IsDown(_id)) return;
    source.Press(at.x, at.y, _id);
    source.Release(_id);
}

void ControllerFinger::Cancel(ScriptedTouchSource& source) {
    if (_holder == Holder::None) return;
    source.Cancel(_id);
    _holder = Holder::None;
}
