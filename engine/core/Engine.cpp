#include "engine/core/Engine.h"

#include "engine/core/Assert.h"
#include "engine/core/Time.h"

namespace {
Engine* gEngine = nullptr;
} // namespace

Engine::Engine(EngineConfig config) : _config(config) {
    SF_ASSERT(gEngine == nullptr, "one engine at a time");
    gEngine = this;
    Time::Reset();
    _scene = std::make_unique<Scene>();
}

Engine::~Engine() {
    _scene.reset();
    _systems.clear();
    gEngine = nullptr;
}

Engine* Engine::Current() { return gEngine; }

// By index: a system may be added from inside a hook (a module set up on first use).
template <class F>
void Engine::ForEachSystem(F&& hook) {
    for (size_t i = 0; i < _systems.size(); ++i) hook(*_systems[i]);
}

void Engine::RunFrame() {
    // 1. Main-thread dispatcher: work other threads handed over.
    _dispatcher.Drain();

    // 2. Input: window events become touches; focus changes become pause notices.
    ForEachSystem([&](EngineSystem& s) { s.PollInput(); });

    // 3. Clocks: a fixed real delta in every run; a window keeps frames at that rate.
    Time::Advance(_config.frameDelta);

    // 4. Fixed steps, in scaled time: a slowed game keeps stepping at the same real rate when
    //    the step is scaled with it.
    _fixedAccumulator += Time::DeltaTime();
    while (_fixedAccumulator >= Time::FixedStep()) {
        float step = Time::FixedStep();
        _fixedAccumulator -= step;
        ForEachSystem([&](EngineSystem& s) { s.FixedStep(step); });
    }

    // 5. First-frame steps of components that became active since the last frame.
    _scene->RunFirstFrameSteps();

    // 6. Per-frame steps, then the every-frame tick streams.
    _scene->RunFrameSteps();
    ForEachSystem([&](EngineSystem& s) { s.AfterFrameSteps(); });

    // 7. Timed routines and delayed calls that are due.
    _scene->RunRoutines();

    // 8. End of frame: destructions complete, then a requested scene load.
    _scene->EndFrame();
    // A requested origin shift, once the frame's objects are settled.
    if (const std::optional<Vec3> shift = _scene->TakeOriginShift()) {
        ForEachSystem([&](EngineSystem& s) { s.OriginShifting(*shift); });
        _scene->ShiftOrigin(*shift);
        ForEachSystem([&](EngineSystem& s) { s.OriginShifted(*shift); });
    }

    // 9. Render (windowed runs only have a renderer): the frame's poses are kept, then drawn
    //    unless the caller draws on the display's clock.
    ForEachSystem([&](EngineSystem& s) { s.FrameEnded(); });
    if (_frameDraw == FrameDraw::Now) Render(1);
}

void Engine::Render(float blend) {
    ForEachSystem([&](EngineSystem& s) { s.Render(blend); });
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count && !_quit; ++i) RunFrame();
}

void Engine::SendPause(bool paused) { _scene->SendPause(paused); }
