/*
 * Lets keys and a game pad play a touch game by driving a scripted finger. Handle takes button
 * events, which press, tap or move the focus, while Step feeds the stick's position to the finger
 * and keeps the focus current. Both share the focus, the finger and the flag that allows the focus
 * ring to be drawn. Without a finger, events can still turn the ring on but press and move
 * nothing.
 */
#include "engine/render/backend/ControllerInput.h"

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/render/backend/Window.h"

#include <algorithm>
#include <cmath>

void ControllerInput::Refresh() { _focus.Refresh(_engine->GetScene()); }

Vec3 ControllerInput::SpinCentre() const {
    if (_spinCentre)
        if (std::optional<Vec3> at = _spinCentre()) return *at;
    // Used when no centre function is set or it has no answer at the moment.
    const Screen& screen = _engine->GetScreen();
    return {screen.Width() * 0.5f, screen.Height() * 0.45f, 0};
}

void ControllerInput::Handle(const WindowEvent& e, ScriptedTouchSource* finger) {
    using K = WindowEvent::Kind;
    if (e.kind == K::PadAdded) _showRing = true;
    // A pad unplugged mid-spin leaves no finger down for ever.
    if (e.kind == K::PadRemoved && finger) _finger.Cancel(*finger);
    const bool down = e.kind == K::KeyDown || e.kind == K::PadDown;
    const bool up = e.kind == K::KeyUp || e.kind == K::PadUp;
    if (!down && !up) return;
    if (e.key == GameKey::Fullscreen) return; // the window's own business
    _showRing = true;
    if (!finger) return;
    if (up) {
        // Only Press has a release to pass on; the other keys do all their work on the way down.
        if (e.key == GameKey::Press) _finger.PressUp(*finger);
        return;
    }
    // The scene may have changed since the last look, so the focus is brought up to date before a
    // key acts on it.
    Refresh();
    switch (e.key) {
    case GameKey::Press:
        if (std::optional<Rect> focused = _focus.Focused()) {
            const Vec2 c = focused->Center();
            // With a modal up and nothing focused, neither branch runs, so the press doesn't reach
            // the play field behind it.
            _finger.PressDown(*finger, {c.x, c.y, 0});
        } else if (!_focus.Modal()) {
            // Nothing to press: the play field, held for as long as the button is (the boost).
            _finger.PressDown(*finger, SpinCentre());
        }
        break;
    case GameKey::Back:
        if (_focus.Modal())
            if (std::optional<Rect> close = _focus.Focused()) {
                const Vec2 c = close->Center();
                _finger.Tap(*finger, {c.x, c.y, 0});
            }
        break;
    case GameKey::Up: _focus.Move(FocusMove::Up); break;
    case GameKey::Down: _focus.Move(FocusMove::Down); break;
    case GameKey::Left: _focus.Move(FocusMove::Left); break;
    case GameKey::Right: _focus.Move(FocusMove::Right); break;
    case GameKey::Fullscreen: break;
    }
}

void ControllerInput::Step(ScriptedTouchSource* finger, const Window& window) {
    if (!window.HasController() && !_showRing) return;
    if (finger && window.HasController()) {
        const Vec2 stick = window.LeftStick();
        // A stick resting below PRESS_AT doesn't bring up the ring, though its position is still
        // passed on below.
        if (_finger.StickHolds() || std::hypot(stick.x, stick.y) >= ControllerFinger::PRESS_AT)
            _showRing = true;
        const float radius = ControllerFinger::RADIUS * _engine->GetScreen().Width();
        _finger.Stick(*finger, stick, SpinCentre(), radius);
    }
    if (_showRing) Refresh();
}

void ControllerInput::Cancel(ScriptedTouchSource* finger) {
    if (finger) _finger.Cancel(*finger);
}

bool ControllerInput::ShowsRing() const {
    // While the stick holds the finger down the ring stays hidden, even if something has focus.
    return _showRing && !_finger.StickHolds() && _focus.Focused().has_value();
}

void ControllerInput::DrawRing(OverlayPainter& painter) const {
    if (!ShowsRing()) return;
    // Reading the focus without a check relies on ShowsRing having found one.
    const Rect r = *_focus.Focused();
    // Thick enough to see on a phone-sized play area, scaled with the screen.
    const float t = std::max(3.0f, painter.ScreenHeight() / 240.0f);
    const float gap = t;
    // Grows the rectangle by gap and thickness on each side: at a screen height of 720 both are 3,
    // so a width of 100 becomes 112.
    const Rect o{r.x - gap - t, r.y - gap - t, r.width + 2 * (gap + t), r.height + 2 * (gap + t)};
    const UIColor ring{1.0f, 0.85f, 0.1f, 1};
    painter.FillRect({o.x, o.y, o.width, t}, ring);
    painter.FillRect({o.x, o.YMax() - t, o.width, t}, ring);
    // The side bars are shortened by a thickness at both ends, where the top and bottom bars
    // already fill the corners.
    painter.FillRect({o.x, o.y + t, t, o.height - 2 * t}, ring);
    painter.FillRect({o.XMax() - t, o.y + t, t, o.height - 2 * t}, ring);
}
