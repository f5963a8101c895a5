// The window's game controller and game keys as touches. The left stick spins through a finger
// circling the spin centre; the press button (south, Space, Enter) presses the focused control
// or, with none on screen, holds the play field (the boost); the D-pad and arrow keys move the
// focus, the back button (east, Escape) taps the close button of an ad that can be closed. The
// focus ring shows while the controller or the keys are in use, and goes at the next mouse or
// touch.
#pragma once

#include "engine/input/ControllerFinger.h"
#include "engine/render/backend/OverlayPainter.h"
#include "engine/ui/UIFocus.h"

#include <functional>
#include <optional>

class Engine;
class ScriptedTouchSource;
class Window;
struct WindowEvent;

class ControllerInput {
public:
    explicit ControllerInput(Engine& engine) : _engine(&engine) {}

    // Where the stick's finger circles, in screen pixels (the thrower on the screen); missing
    // or empty: a little below the screen's middle.
    using SpinCentreHook = std::function<std::optional<Vec3>()>;
    void SetSpinCentre(SpinCentreHook hook) { _spinCentre = std::move(hook); }
    UIFocus& Focus() { return _focus; }

    // A key or controller button event; `finger` is null while window touches are off.
    void Handle(const WindowEvent& event, ScriptedTouchSource* finger);
    // After the frame's events: the stick moves the finger, the focus follows the screen.
    void Step(ScriptedTouchSource* finger, const Window& window);
    // The window went to the background: the finger is cancelled, not lifted.
    void Cancel(ScriptedTouchSource* finger);
    // A mouse or touch-screen event: the ring goes until the next key or button.
    void PointerUsed() { _showRing = false; }

    // The finger (0, the mouse's) is down by the controller's doing.
    bool FingerDown() const { return _finger.Down(); }
    bool ShowsRing() const;
    // Draws the ring around the focused control; add it after every other overlay.
    void DrawRing(OverlayPainter& painter) const;

    Vec3 SpinCentre() const;

private:
    void Refresh();

    Engine* _engine;
    ControllerFinger _finger;
    UIFocus _focus;
    SpinCentreHook _spinCentre;
    bool _showRing = false;
};
