// The input system: once per frame, before the clocks, it takes this frame's touches from its
// source; components read them through their engine's input system (Input::Find). The
// pointer-over-UI test is a hook that the UI layer sets; without one nothing counts as UI.
#pragma once

#include "engine/core/Engine.h"
#include "engine/input/TouchSource.h"

#include <functional>
#include <memory>
#include <vector>

class Input : public EngineSystem {
public:
    // Answers whether the finger's pointer, at `position` in screen pixels, is over a UI control.
    using PointerOverUIHook = std::function<bool(int fingerId, Vec3 position)>;

    // One per engine; it registers itself among the engine's services.
    explicit Input(Engine& engine);
    ~Input() override;

    // The engine's input system, added on first use; the engine owns it.
    static Input& Install(Engine& engine);
    // The engine's input system; null when none was added.
    static Input* Find(const Engine& engine);

    // This frame's touches.
    int TouchCount() const { return static_cast<int>(_touches.size()); }
    // `index` below TouchCount(); a bad index is a programmer error.
    Touch GetTouch(int index) const;
    const std::vector<Touch>& Touches() const { return _touches; }
    // The primary pointer: follows the first touch and stays where it was last seen.
    Vec3 PointerPosition() const { return _pointerPosition; }
    bool IsPointerOverUI(int fingerId) const;

    void SetSource(std::unique_ptr<TouchSource> source);
    // Makes a source of type T the one polled and returns it (it lives as long as the system).
    template <class T, class... Args>
    T& EmplaceSource(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& s = *owned;
        SetSource(std::move(owned));
        return s;
    }
    TouchSource* Source() const { return _source.get(); }
    void SetPointerOverUIHook(PointerOverUIHook hook);

    void PollInput() override;
    SystemSlot Slot() const override { return SystemSlot::Touches; }

private:
    Engine* _engine;
    std::unique_ptr<TouchSource> _source;
    std::vector<Touch> _touches;
    PointerOverUIHook _pointerOverUI;
    Vec3 _pointerPosition;
};
