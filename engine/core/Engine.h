// The engine: its clocks, screen, handle table, scene, services, main-thread dispatcher and the
// modules that plug into the frame (input, physics, tick streams, rendering). Nothing of it is
// process-wide, so engines can run side by side. RunFrame is the one function that runs a game
// frame, in the order docs/frame.md gives; a window may draw on its own clock.
#pragma once

#include "engine/core/Dispatcher.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/ServiceRegistry.h"
#include "engine/core/Time.h"

#include <memory>
#include <thread>
#include <typeinfo>
#include <vector>

// A system's place in the frame, in frame order. Inside every phase the systems that take part
// run in this order, whenever they were added; docs/frame.md lists each phase's systems. Each of
// the game's systems has a place of its own; the probes are for tools that time or record the
// frame, and probes in the same place run in the order they were added.
enum class SystemSlot {
    // Input
    AdsClock,      // the ads network's clock catches up with the engine's real clock
    Notifications, // the reminder service's signals, and the reminders that are due
    Window,        // window events become queued touches, pause notices and a quit request
    Touches,       // the frame's touches are taken from the touch source
    UI,            // touches become button presses and clicks
    AdTouches,     // a full-screen ad holds the touches that began on it
    TouchRecorder, // what reaches the game is written to a touch script
    // Fixed steps
    BeforePhysicsProbe,
    Physics,
    AfterPhysicsProbe,
    // After the per-frame steps
    Animation, // every live animator advances
    Particles, // world-space particles move with an origin shift
    Ticks,     // the every-frame tick streams
    // At the end of the frame, and at pause notices
    Sound, // the game bus follows the time scale; an offline device renders the frame's samples
    // No hooks: the artwork registry the renderer draws from. The window (above) is the one
    // system that keeps the frame's poses and draws.
    RenderAssets,
    Probe, // last in every phase
};

// A module's hooks into the frame; each runs at its labelled place in RunFrame, at the
// system's slot inside it.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual SystemSlot Slot() const = 0;
    virtual void PollInput() {}
    // One physics step of `dt` scaled seconds, contact notices delivered after it.
    virtual void FixedStep(float /*dt*/) {}
    virtual void AfterFrameSteps() {}
    // Around Scene::ShiftOrigin, which moves every root object by `shift`: what a system keeps
    // in world positions moves with them (before: the state the scene's move will change).
    virtual void OriginShifting(Vec3 /*shift*/) {}
    virtual void OriginShifted(Vec3 /*shift*/) {}
    // Every frame, once its state is final: a renderer keeps the poses it will draw from.
    virtual void FrameEnded() {}
    // Draws the last frame, `blend` of the way from the frame before it (0) to it (1).
    virtual void Render(float /*blend*/) {}
    // The app went to the background (true) or came back (false), before the scene hears it.
    virtual void Pause(bool /*paused*/) {}
};

// Whether RunFrame draws the frame at its end, or a caller draws at its own rate (a window
// drawing at the display's refresh, between and across game frames).
enum class FrameDraw { Now, Later };

struct EngineConfig {
    // Every frame advances the real clock by exactly this much, so the same input plays the
    // same game; a window runs these frames at this rate of real time.
    double frameDelta = 1.0 / 60.0;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Scene& GetScene() { return *_scene; }
    Time& GetTime() { return _time; }
    const Time& GetTime() const { return _time; }
    Screen& GetScreen() { return _screen; }
    const Screen& GetScreen() const { return _screen; }
    HandleTable& Handles() { return _handles; }
    ServiceRegistry& Services() { return _services; }
    const ServiceRegistry& Services() const { return _services; }
    Dispatcher& GetDispatcher() { return _dispatcher; }
    const EngineConfig& Config() const { return _config; }
    // The thread that made the engine: the only one that may run frames, change the scene or
    // step components.
    bool IsMainThread() const { return std::this_thread::get_id() == _mainThread; }

    // Systems run their hooks in the order of their slots, whenever they were added; the engine
    // owns them and they outlive the scene. A system added from inside a hook takes part in
    // that phase when its slot comes later.
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& s = *owned;
        Insert(std::move(owned));
        return s;
    }
    // The first system that is a T, or null. Frames ask for the same few types again and again
    // (a component's service each frame), so each answer is kept until the next system is added.
    template <class T>
    T* GetSystem() const {
        const std::type_info* type = &typeid(T);
        for (const SystemLookup& l : _lookups)
            if (l.type == type) return static_cast<T*>(l.system);
        T* found = nullptr;
        for (auto& s : _systems)
            if ((found = dynamic_cast<T*>(s.get()))) break;
        _lookups.push_back({type, found});
        return found;
    }

    void RunFrame();
    void RunFrames(int count);
    // Whether RunFrame ends with its render phase (the default) or leaves drawing to Render.
    void SetFrameDraw(FrameDraw draw) { _frameDraw = draw; }
    FrameDraw GetFrameDraw() const { return _frameDraw; }
    // The render phase on its own, for a caller drawing at its own rate.
    void Render(float blend = 1);
    // The app went to the background (true) or came back (false).
    void SendPause(bool paused);
    void RequestQuit() { _quit = true; }
    bool QuitRequested() const { return _quit; }

private:
    void Insert(std::unique_ptr<EngineSystem> system);
    template <class F>
    void ForEachSystem(F&& hook);

    EngineConfig _config;
    std::thread::id _mainThread = std::this_thread::get_id();
    HandleTable _handles; // first, so it goes last: every handle is released into it
    Time _time;
    Screen _screen;
    Dispatcher _dispatcher;
    ServiceRegistry _services; // after the dispatcher: a service's threads end before it does
    std::vector<std::unique_ptr<EngineSystem>> _systems;
    // GetSystem's answers by type (a T* as void*, null for none); emptied when a system is added.
    struct SystemLookup {
        const std::type_info* type;
        void* system;
    };
    mutable std::vector<SystemLookup> _lookups;
    std::unique_ptr<Scene> _scene; // after the systems, so it is destroyed before them
    double _fixedAccumulator = 0;
    FrameDraw _frameDraw = FrameDraw::Now;
    bool _quit = false;
};
