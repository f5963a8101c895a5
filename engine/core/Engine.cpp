#include "engine/core/Engine.h"

#include "engine/core/Assert.h"

#include <algorithm>

Engine::Engine(EngineConfig config) : _config(config) { _scene = std::make_unique<Scene>(*this); }

Engine::~Engine() {
    SF_ASSERT(IsMainThread(), "an engine ends on its own thread");
    _scene.reset();
    _lookups.clear();
    _systems.clear();
}

// After the last system of the same or an earlier slot: probes sharing a slot keep the order
// they were added in.
void Engine::Insert(std::unique_ptr<EngineSystem> system) {
    const SystemSlot slot = system->Slot();
    auto at = std::upper_bound(
        _systems.begin(), _systems.end(), slot,
        [](SystemSlot s, const std::unique_ptr<EngineSystem>& other) { return s < other->Slot(); });
    SF_ASSERT(slot == SystemSlot::BeforePhysicsProbe || slot == SystemSlot::AfterPhysicsProbe ||
                  slot == SystemSlot::Probe || at == _systems.begin() ||
                  (*(at - 1))->Slot() != slot,
              "one system a slot");
    _systems.insert(at, std::move(system));
    _lookups.clear();
}

// By index: a system may be added from inside a hook (a module set up on first use), before or
// after the one running.
template <class F>
void Engine::ForEachSystem(F&& hook) {
    for (size_t i = 0; i < _systems.size(); ++i) {
        EngineSystem* running = _systems[i].get();
        hook(*running);
        if (_systems[i].get() != running)
            for (size_t k = 0; k < _systems.size(); ++k)
                if (_systems[k].get() == running) i = k;
    }
}

void Engine::RunFrame() {
    SF_ASSERT(IsMainThread(), "frames run on the engine's own thread");

    // 1. Main-thread dispatcher: work other threads handed over.
    _dispatcher.Drain();

    // 2. Input, by slot: the ads clock, the reminders, the window's events, the touches, the
    //    UI's presses and clicks, an ad's hold on touches, the touch recorder.
    ForEachSystem([&](EngineSystem& s) { s.PollInput(); });

    // 3. Clocks: a fixed real delta in every run; a window keeps frames at that rate.
    _time.Advance(_config.frameDelta);

    // 4. Fixed steps, in scaled time: a slowed game keeps stepping at the same real rate when
    //    the step is scaled with it. Physics steps and delivers its contacts.
    _fixedAccumulator += _time.DeltaTime();
    while (_fixedAccumulator >= _time.FixedStep()) {
        float step = _time.FixedStep();
        _fixedAccumulator -= step;
        ForEachSystem([&](EngineSystem& s) { s.FixedStep(step); });
    }

    // 5. First-frame steps of components that became active since the last frame.
    _scene->RunFirstFrameSteps();

    // 6. Per-frame steps, then by slot the animation advance and the every-frame tick streams.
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

    // 9. Render (windowed runs only have a renderer, the window's system): the frame's poses
    //    are kept, then drawn unless the caller draws on the display's clock.
    ForEachSystem([&](EngineSystem& s) { s.FrameEnded(); });
    if (_frameDraw == FrameDraw::Now) Render(1);
}

void Engine::Render(float blend) {
    ForEachSystem([&](EngineSystem& s) { s.Render(blend); });
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count && !_quit; ++i) RunFrame();
}

void Engine::SendPause(bool paused) {
    SF_ASSERT(IsMainThread(), "pause notices reach components on the engine's own thread");
    ForEachSystem([&](EngineSystem& s) { s.Pause(paused); });
    _scene->SendPause(paused);
}
