// The input system: once per frame, before the clocks, it takes this frame's touches from its
// source; components read them with the static queries below. The pointer-over-UI test is a
// hook that the UI layer sets; without one nothing counts as UI.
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

    Input();
    ~Input() override;

    // The engine's input system, added on first use; the engine owns it.
    static Input& Install(Engine& engine);
    // The running engine's input system; null when none was added.
    static Input* Current();

    // This frame's touches; 0 and nothing without an input system.
    static int TouchCount();
    // `index` below TouchCount(); a bad index is a programmer error.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& Touches();
    // The primary pointer: follows the first touch and stays where it was last seen.
    static Vec3 PointerPosition();
    static bool IsPointerOverUI(int fingerId);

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
    std::unique_ptr<TouchSource> _source;
    std::vector<Touch> _touches;
    PointerOverUIHook _pointerOverUI;
    Vec3 _pointerPosition;
};
