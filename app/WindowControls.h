// The game's side of the window's controller and keys: where the stick's finger circles (the
// thrower on the screen), what the focus may reach while a full-screen ad is up (its close
// button once a tap closes it, nothing before), and the haptic impacts as rumbles on the
// controller in use.
#pragma once

#include "platform/haptics/LocalHaptics.h"

class Engine;
class LocalAdNetwork;
class RenderSystem;
class Window;

// The window's controller as the haptics' output; nothing happens without a controller.
class ControllerRumble final : public RumbleOutput {
public:
    explicit ControllerRumble(Window& window) : _window(&window) {}
    void Play(const Rumble& rumble) override;

private:
    Window* _window;
};

namespace WindowControls {
// Sets the render system's spin centre and, with `ads` (not owned; it outlives the window), the
// focus's hold while an ad is up.
void Attach(Engine& engine, RenderSystem& render, const LocalAdNetwork* ads);
} // namespace WindowControls
