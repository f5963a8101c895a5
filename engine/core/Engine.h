// The engine: the clocks, the current scene, the main-thread dispatcher and the modules that
// plug into the frame (input, physics, tick streams, rendering). RunFrame is the one function
// that runs a frame, in the order docs/frame.md gives.
#pragma once

#include "engine/core/Dispatcher.h"
#include "engine/core/Scene.h"

#include <memory>
#include <vector>

// A module's hooks into the frame; each runs at its labelled place in RunFrame.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void PollInput() {}
    // One physics step of `dt` scaled seconds, contact notices delivered after it.
    virtual void FixedStep(float /*dt*/) {}
    virtual void AfterFrameSteps() {}
    virtual void Render() {}
};

struct EngineConfig {
    // Headless runs advance the real clock by exactly this much per frame.
    double frameDelta = 1.0 / 60.0;
    // Windowed runs read the steady clock instead.
    bool realClock = false;
    // A longer real frame (a stall, a debugger) counts as this long.
    double maxFrameDelta = 1.0 / 3.0;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine; null outside one.
    static Engine* Current();

    Scene& GetScene() { return *_scene; }
    Dispatcher& GetDispatcher() { return _dispatcher; }
    const EngineConfig& Config() const { return _config; }

    // Systems run their hooks in the order they were added; the engine owns them and they
    // outlive the scene.
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& s = *owned;
        _systems.push_back(std::move(owned));
        return s;
    }
    template <class T>
    T* GetSystem() const {
        for (auto& s : _systems)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    void RunFrame();
    void RunFrames(int count);
    // The app went to the background (true) or came back (false).
    void SendPause(bool paused);
    void RequestQuit() { _quit = true; }
    bool QuitRequested() const { return _quit; }

private:
    double NextRealDelta();
    template <class F>
    void ForEachSystem(F&& hook);

    EngineConfig _config;
    Dispatcher _dispatcher;
    std::vector<std::unique_ptr<EngineSystem>> _systems;
    std::unique_ptr<Scene> _scene; // after the systems, so it is destroyed before them
    double _fixedAccumulator = 0;
    double _lastRealTime = -1;
    bool _quit = false;
};
