#include "app/WindowRunner.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/backend/RenderSystem.h"
#include "game/scenes/Look.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Keeps frames at the cap when swaps do not wait for the display. Some drivers accept vsync
// and never wait, so frames coming faster than any display refreshes count as no vsync too.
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
        // A frame that ran late moves the schedule on instead of rushing the ones after it.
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

} // namespace

int RunWindowed(Engine& engine, const WindowOptions& options) {
    auto look = std::make_shared<GameLook>();
    GameLook::AddArtwork(RenderAssets::Install(engine));
    std::string error;
    RenderSystem* render = RenderSystem::Open(
        engine,
        RenderSystemDef{.window = options.window,
                        .touchesFromWindow = options.touchesFromWindow,
                        .beforeDraw = [look](Scene& scene) { look->Dress(scene); }},
        error);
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
    FramePacer pacer(options.frameRateCap, render->GetWindow().VsyncRequested());
    int code = 0;
    for (int64_t frame = 1; !engine.QuitRequested(); ++frame) {
        while (nextShot < shots.size() && shots[nextShot].frame < frame) ++nextShot;
        if (nextShot < shots.size() && shots[nextShot].frame == frame)
            render->RequestScreenshot(shots[nextShot].path);
        // Events first, so a touch lands in the frame that follows it.
        render->PumpEvents();
        bool goOn = true;
        if (options.runFrame)
            goOn = options.runFrame();
        else
            engine.RunFrame();
        if (auto result = render->TakeScreenshotResult(); result && !result->empty()) {
            std::fprintf(stderr, "sawfling: %s\n", result->c_str());
            code = 1;
        }
        pacer.AfterFrame();
        if (!goOn) break;
    }
    return code;
}
