// The engine: the clocks, the current scene, the main-thread dispatcher and the modules that
// plug into the frame (input, physics, tick streams, rendering). RunFrame is the one function
// that runs a game frame, in the order docs/frame.md gives; a window may draw on its own clock.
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
    // Around Scene::ShiftOrigin, which moves every root object by `shift`: what a system keeps
    // in world positions moves with them (before: the state the scene's move will change).
    virtual void OriginShifting(Vec3 /*shift*/) {}
    virtual void OriginShifted(Vec3 /*shift*/) {}
    // Every frame, once its state is final: a renderer keeps the poses it will draw from.
    virtual void FrameEnded() {}
    // Draws the last frame, `blend` of the way from the frame before it (0) to it (1).
    virtual void Render(float /*blend*/) {}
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
    template <class F>
    void ForEachSystem(F&& hook);

    EngineConfig _config;
    Dispatcher _dispatcher;
    std::vector<std::unique_ptr<EngineSystem>> _systems;
    std::unique_ptr<Scene> _scene; // after the systems, so it is destroyed before them
    double _fixedAccumulator = 0;
    FrameDraw _frameDraw = FrameDraw::Now;
    bool _quit = false;
};
