#include "app/WindowRunner.h"

#include "app/GameFrameClock.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/backend/RenderSystem.h"
#include "game/scenes/Look.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double SteadySeconds() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Keeps drawings at the cap when swaps do not wait for the display. Some drivers accept vsync
// and never wait, so drawings coming faster than any display refreshes count as no vsync too.
class FramePacer {
public:
    FramePacer(int cap, bool vsync) : _cap(cap), _vsync(vsync) {}

    void AfterFrame() {
        const auto now = Clock::now();
        if (_vsync && _frames < PROBE_FRAMES) {
            if (_frames > 0 && now - _last < std::chrono::milliseconds(2)) ++_quickFrames;
            if (++_frames == PROBE_FRAMES && _quickFrames > PROBE_FRAMES / 2) _vsync = false;
        }
        _last = now;
        if (_vsync || _cap <= 0) return;
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / _cap));
        // A drawing that ran late moves the schedule on instead of rushing the ones after it.
        _next = std::max(_next + period, now);
        std::this_thread::sleep_until(_next);
    }

private:
    static constexpr int PROBE_FRAMES = 30;
    int _cap;
    bool _vsync;
    int _frames = 0;
    int _quickFrames = 0;
    Clock::time_point _last = Clock::now();
    Clock::time_point _next = Clock::now();
};

// The runner draws; frames run inside it leave their render phase to it.
class DrawLater {
public:
    explicit DrawLater(Engine& engine) : _engine(engine), _was(engine.GetFrameDraw()) {
        engine.SetFrameDraw(FrameDraw::Later);
    }
    ~DrawLater() { _engine.SetFrameDraw(_was); }
    DrawLater(const DrawLater&) = delete;
    DrawLater& operator=(const DrawLater&) = delete;

private:
    Engine& _engine;
    FrameDraw _was;
};

} // namespace

int RunWindowed(Engine& engine, const WindowOptions& options) {
    // The artwork is painted on a worker while the window opens, which is mostly the driver
    // loading; nothing reads it before the window is open.
    RenderAssets& assets = RenderAssets::Install(engine);
    std::future<void> painted =
        std::async(std::launch::async, [&assets] { GameLook::AddArtwork(assets); });
    // Before the game scene is built, so its recipes give their objects looks.
    GameLook::Enable(engine.GetScene());
    std::string error;
    // The controllers start once the first frame is shown.
    WindowDef window = options.window;
    window.controllersAtOpen = false;
    RenderSystem* render = RenderSystem::Open(
        engine,
        RenderSystemDef{.window = window,
                        .touchesFromWindow = options.touchesFromWindow,
                        .beforeDraw = [](Scene& scene) { GameLook::ApplyPending(scene); }},
        error);
    painted.wait();
    if (!render) {
        std::fprintf(stderr, "sawfling: %s\n", error.c_str());
        return 1;
    }

    if (options.onOpen) options.onOpen(*render);

    std::vector<ScreenshotRequest> shots = options.screenshots;
    std::sort(
        shots.begin(), shots.end(),
        [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.frame < b.frame; });
    size_t nextShot = 0;
    DrawLater drawLater(engine);
    FramePacer pacer(options.frameRateCap, render->GetWindow().VsyncRequested());
    GameFrameClock clock;
    const std::function<double()> now = options.clock ? options.clock : SteadySeconds;
    const bool lockstep = options.pacing == WindowPacing::Lockstep;
    int64_t frame = 0;
    bool goOn = true;
    bool shown = false;
    int code = 0;
    while (goOn && !engine.QuitRequested()) {
        // Window events are pumped by each game frame's input phase, before its touches are
        // taken; a drawing with no frame due leaves them queued for the next one.
        const int due = lockstep ? 1 : clock.Due(now());
        bool photographed = false;
        for (int i = 0; i < due && goOn && !engine.QuitRequested(); ++i) {
            ++frame;
            if (options.runFrame)
                goOn = options.runFrame();
            else
                engine.RunFrame();
            clock.FrameRan();
            while (nextShot < shots.size() && shots[nextShot].frame < frame) ++nextShot;
            if (nextShot < shots.size() && shots[nextShot].frame == frame) {
                // The picture shows this very frame; frames still due run at the next drawing.
                render->RequestScreenshot(shots[nextShot].path);
                photographed = true;
                break;
            }
        }
        const float blend = lockstep || photographed ? 1.0f : clock.Blend();
        engine.Render(blend);
        if (auto result = render->TakeScreenshotResult(); result && !result->empty()) {
            std::fprintf(stderr, "sawfling: %s\n", result->c_str());
            code = 1;
        }
        if (!shown) {
            render->GetWindow().StartControllers();
            if (options.onFirstShown) options.onFirstShown(*render);
            shown = true;
        }
        if (options.onDraw) options.onDraw(clock.Frames(), blend);
        if (goOn) pacer.AfterFrame();
    }
    if (options.onClose) options.onClose(*render);
    return code;
}
