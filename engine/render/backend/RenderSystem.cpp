/*
 * Ties the window, its input and the renderers to the engine. PumpEvents turns window events into
 * pause changes and touches on a scripted source, then steps the controller; Render draws the
 * scene, the UI and the overlays, and swaps. The mouse and the controller share one finger, so
 * each press checks who holds it. The size given to the engine's screen is the play area's, not
 * the window's.
 */
#include "engine/render/backend/RenderSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/backend/Font.h"
#include "engine/render/backend/PlayAreaTarget.h"
#include "engine/render/backend/Screenshot.h"
#include "engine/render/backend/UIRenderer.h"
#include "engine/ui/UIRenderList.h"

// The window opens first, so a failure returns null with nothing added to the engine. RenderAssets
// has to be installed before the system is built, as the constructor looks it up.
RenderSystem* RenderSystem::Open(Engine& engine, RenderSystemDef def, std::string& error) {
    std::unique_ptr<Window> window = Window::Open(def.window, error);
    if (!window) return nullptr;
    RenderAssets::Install(engine);
    Input::Install(engine);
    return &engine.AddSystem<RenderSystem>(engine, std::move(window), std::move(def));
}

RenderSystem::RenderSystem(Engine& engine, std::unique_ptr<Window> window, RenderSystemDef def)
    : _engine(&engine), _def(std::move(def)), _window(std::move(window)) {
    Log::Info("render: " + _window->Describe());
    std::string error;
    std::unique_ptr<Font> font = Font::Load(_def.fontPath, error);
    // Not fatal: the UI renderer is then built with a null font.
    if (!font) Log::Error("render: " + error + "; text will not show");
    _scene = std::make_unique<SceneRenderer>(_def.lighting);
    _ui = std::make_unique<UIRenderer>(std::move(font), engine.GetSystem<RenderAssets>());
    _playArea = std::make_unique<PlayAreaTarget>();
    _controller = std::make_unique<ControllerInput>(engine);
    SyncScreenSize();
}

// The GL objects go while the window's context is still there.
RenderSystem::~RenderSystem() {
    _playArea.reset();
    _ui.reset();
    _scene.reset();
    _window.reset();
}

const SceneDrawStats& RenderSystem::SceneStats() const { return _scene->Stats(); }

void RenderSystem::SyncScreenSize() {
    const PixelRect d = PlayArea(_window->DrawableSize());
    Screen& screen = _engine->GetScreen();
    // An empty drawable is ignored, so the screen keeps its last real size, and an unchanged size
    // is not set again.
    if (d.width > 0 && d.height > 0 && (d.width != screen.Width() || d.height != screen.Height()))
        screen.SetSize(d.width, d.height);
}

ScriptedTouchSource* RenderSystem::Finger() {
    if (!_def.touchesFromWindow) return nullptr;
    Input* input = Input::Find(*_engine);
    if (!input) return nullptr;
    // With no source yet, one is made on the spot. A source of another type is left in place and
    // gets no touches, with a single warning for the system's lifetime.
    if (!input->Source()) return &input->EmplaceSource<ScriptedTouchSource>(*_engine);
    auto* finger = dynamic_cast<ScriptedTouchSource*>(input->Source());
    if (!finger && !_warnedSource) {
        Log::Warning("render: the input source takes no window touches");
        _warnedSource = true;
    }
    return finger;
}

void RenderSystem::SetPaused(bool backgrounded) {
    // Window events can repeat a state, so the engine hears only of changes: losing focus and then
    // being minimised sends one pause.
    if (backgrounded == _backgrounded) return;
    _backgrounded = backgrounded;
    // A finger held when the window goes away is cancelled, not left down.
    if (backgrounded && _mouseDown) {
        if (ScriptedTouchSource* f = Finger()) f->Cancel(FingerIds::MOUSE);
        // The button's later release then finds no finger to lift.
        _mouseDown = false;
    }
    if (backgrounded) _controller->Cancel(Finger());
    _engine->SendPause(backgrounded);
}

void RenderSystem::PumpEvents() {
    WindowEvent e;
    while (_window->NextEvent(e)) {
        using K = WindowEvent::Kind;
        const PixelSize size = _window->Size();
        const PixelSize drawable = _window->DrawableSize();
        ScriptedTouchSource* finger = nullptr;
        // Kinds ordered before MouseDown skip Finger(), which can create a source or log; the
        // order of the Kind values matters here.
        if (e.kind >= K::MouseDown) finger = Finger();
        switch (e.kind) {
        case K::Quit: _engine->RequestQuit(); break;
        case K::FocusLost: _focused = false; break;
        case K::FocusGained: _focused = true; break;
        case K::Minimised: _minimised = true; break;
        case K::Restored: _minimised = false; break;
        case K::Resized: SyncScreenSize(); break;
        case K::KeyDown:
            if (e.key == GameKey::Fullscreen) _window->SetFullscreen(!_window->Fullscreen());
            [[fallthrough]];
        case K::KeyUp:
        case K::PadDown:
        case K::PadUp:
        case K::PadAdded:
        case K::PadRemoved: _controller->Handle(e, finger); break;
        case K::MouseDown:
            _controller->PointerUsed();
            // The controller presses the same finger 0, so a click while it holds that finger is
            // dropped, and its later moves and release are too.
            if (finger && !_mouseDown && !_controller->FingerDown()) {
                const Vec3 p = WindowPointToScreen(e.x, e.y, size, drawable);
                finger->Press(p.x, p.y, FingerIds::MOUSE);
                _mouseDown = true;
            }
            break;
        case K::MouseMove:
            if (finger && _mouseDown) {
                const Vec3 p = WindowPointToScreen(e.x, e.y, size, drawable);
                finger->MoveTo(p.x, p.y, FingerIds::MOUSE);
            }
            break;
        case K::MouseUp:
            if (finger && _mouseDown) {
                const Vec3 p = WindowPointToScreen(e.x, e.y, size, drawable);
                // Moved first, so the touch ends where the button came up, even if no move event
                // led there.
                finger->MoveTo(p.x, p.y, FingerIds::MOUSE);
                finger->Release(FingerIds::MOUSE);
            }
            // Cleared even without a finger, or the next click would be refused.
            _mouseDown = false;
            break;
        case K::FingerDown:
            _controller->PointerUsed();
            if (finger) {
                const Vec3 p = NormalisedToScreen(e.x, e.y, drawable);
                finger->Press(p.x, p.y, _fingers.Press(e.finger));
            }
            break;
        case K::FingerMove:
            // A negative id means the window's finger is not one being followed, and the event is
            // dropped.
            if (int id = _fingers.Find(e.finger); finger && id >= 0) {
                const Vec3 p = NormalisedToScreen(e.x, e.y, drawable);
                finger->MoveTo(p.x, p.y, id);
            }
            break;
        case K::FingerUp:
            if (int id = _fingers.Lift(e.finger); finger && id >= 0) {
                const Vec3 p = NormalisedToScreen(e.x, e.y, drawable);
                finger->MoveTo(p.x, p.y, id);
                finger->Release(id);
            }
            break;
        }
        // Also rests on the order of the Kind values. The state is worked out from both flags: a
        // window restored without focus stays paused until FocusGained.
        if (e.kind <= K::Restored) SetPaused(!_focused || _minimised);
    }
    // Once a frame, after the whole queue, and not in the background, where it could put down
    // again the finger just cancelled.
    if (!_backgrounded) _controller->Step(Finger(), *_window);
}

void RenderSystem::RequestScreenshot(std::string path) { _screenshotPath = std::move(path); }

std::optional<std::string> RenderSystem::TakeScreenshotResult() {
    auto result = std::move(_screenshotResult);
    // A moved-from optional still holds a value; without the reset the next call would report a
    // result again. An empty string means the file was written, no value that there is nothing new
    // to report.
    _screenshotResult.reset();
    return result;
}

// The poses stored here are what Render hands to the scene draw along with `blend`.
void RenderSystem::FrameEnded() { _poses.Capture(_engine->GetScene()); }

void RenderSystem::Render(float blend) {
    // A minimised window shows nothing; drawing it would only burn the battery.
    if (_minimised && !_screenshotPath) return;
    // The first frame shows without them; from the second on the 3-D view's programs are
    // there, made while the loading screen is up rather than in the game scene's first frame.
    if (_shownFirstFrame) _scene->Prepare();
    Scene& scene = _engine->GetScene();
    // Runs before the scene is drawn and the UI list built, so what the hook changes shows in this
    // same frame.
    if (_def.beforeDraw) _def.beforeDraw(scene);
    SyncScreenSize();
    const PixelSize d = _window->DrawableSize();
    const PixelRect area = PlayArea(d);
    // When the play area covers the whole drawable, the frame goes straight to the window and the
    // offscreen target is not used.
    const bool boxed = area.width != d.width || area.height != d.height;
    if (boxed) _playArea->Begin(area.width, area.height);
    _scene->Draw(scene, area.width, area.height, _poses, blend);
    UIRenderList list;
    list.Build(scene);
    if (_controller->ShowsRing()) {
        // A copy, so the ring comes last for this frame and is not added to `_overlays` again and
        // again.
        std::vector<Overlay> overlays = _overlays;
        overlays.push_back([this](OverlayPainter& p) { _controller->DrawRing(p); });
        _ui->Draw(list, overlays, area.width, area.height);
    } else {
        _ui->Draw(list, _overlays, area.width, area.height);
    }
    // The sides of a landscape window: a flat dark fill, never a stretched picture.
    if (boxed) _playArea->End(d, area, {0.06f, 0.07f, 0.1f, 1});
    // Read before the swap, after which the back buffer's contents are undefined. The picture is
    // the whole drawable, sides included.
    if (_screenshotPath) {
        _screenshotResult = WritePng(*_screenshotPath, ReadFramePixels(d.width, d.height));
        if (_screenshotResult->empty())
            Log::Info("render: screenshot written to " + *_screenshotPath);
        else
            Log::Error("render: " + *_screenshotResult);
        // One request gives one picture; dropping it also lets a minimised window go back to
        // skipping its frames.
        _screenshotPath.reset();
    }
    _window->Swap();
    // Start-up is timed to this line (bench/startup.cpp).
    if (!_shownFirstFrame) Log::Info("render: first frame shown");
    // Set only after a swap, so frames skipped while minimised do not count as the first.
    _shownFirstFrame = true;
}
