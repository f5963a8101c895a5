// The window as an engine system. At the input step it turns window events into touches (the
// left mouse button is finger 0, touch-screen fingers 1 and up), pause notices (focus lost or
// minimised: true; back: false) and a quit request when the window closes. At the end of every
// frame it keeps the objects' poses; at the render step it gives new objects their look, draws
// the 3-D view (blended between the last two frames' poses), the canvas and the overlays, writes
// a requested screenshot and swaps. A game controller and the game keys play through the same
// finger 0 as the mouse (ControllerInput); F11 toggles full screen. A window wider than 9:16
// shows the game in a centred 9:16 play area, which is the engine's screen.
#pragma once

#include "engine/core/Engine.h"
#include "engine/render/FramePoses.h"
#include "engine/render/backend/ControllerInput.h"
#include "engine/render/backend/OverlayPainter.h"
#include "engine/render/backend/SceneRenderer.h"
#include "engine/render/backend/Window.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PlayAreaTarget;
class ScriptedTouchSource;
class SceneRenderer;
class UIRenderer;

struct RenderSystemDef {
    WindowDef window{};
    // Off when a script or a bot plays: the window's mouse and fingers then press nothing.
    bool touchesFromWindow = true;
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    SceneLightingDef lighting{};
    // Runs before each drawn frame, so objects made since the last one get their look first.
    std::function<void(Scene&)> beforeDraw{};
};

class RenderSystem : public EngineSystem {
public:
    // Opens the window and adds the system to the engine (with the render assets and the input
    // system when missing). Null with `error` set when no window can be opened.
    static RenderSystem* Open(Engine& engine, RenderSystemDef def, std::string& error);
    ~RenderSystem() override;

    SystemSlot Slot() const override { return SystemSlot::Window; }
    // Handles the window's pending events; the input step calls it, so touches land in that
    // frame. A caller that runs no frames (a test of the window alone) may call it itself.
    void PumpEvents();
    void PollInput() override { PumpEvents(); }
    void FrameEnded() override;
    void Render(float blend) override;

    // The next drawn frame is written to `path` as a PNG.
    void RequestScreenshot(std::string path);
    // The result of the last screenshot written: empty on success, otherwise the reason.
    std::optional<std::string> TakeScreenshotResult();

    // The window lost the focus or is minimised: the engine was sent a pause notice.
    bool Backgrounded() const { return _backgrounded; }
    void AddOverlay(Overlay overlay) { _overlays.push_back(std::move(overlay)); }
    Window& GetWindow() { return *_window; }
    ControllerInput& Controller() { return *_controller; }
    const SceneDrawStats& SceneStats() const;

    RenderSystem(Engine& engine, std::unique_ptr<Window> window, RenderSystemDef def);

private:
    ScriptedTouchSource* Finger();
    void SetPaused(bool backgrounded);
    void SyncScreenSize();

    Engine* _engine;
    RenderSystemDef _def;
    std::unique_ptr<Window> _window;
    std::unique_ptr<SceneRenderer> _scene;
    std::unique_ptr<UIRenderer> _ui;
    std::unique_ptr<PlayAreaTarget> _playArea;
    std::unique_ptr<ControllerInput> _controller;
    std::vector<Overlay> _overlays;
    FramePoses _poses;
    FingerIds _fingers;
    bool _mouseDown = false;
    bool _focused = true;
    bool _minimised = false;
    bool _backgrounded = false;
    bool _warnedSource = false;
    bool _shownFirstFrame = false;
    std::optional<std::string> _screenshotPath;
    std::optional<std::string> _screenshotResult;
};
