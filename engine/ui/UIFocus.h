// Which on-screen control a game controller or the keyboard points at: the visible buttons of
// the scene's canvases (or, while something is drawn over them, the targets that gives), one of
// them focused, moved between with the D-pad or the arrow keys. It presses nothing itself: the
// caller taps the focused control through the touch path, as a finger would.
#pragma once

#include "engine/ui/UITypes.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class Scene;

enum class FocusMove { Up, Down, Left, Right };

class UIFocus {
public:
    // While it returns targets (screen pixels), they replace the canvases' buttons: a full-screen
    // ad gives its close button once a tap closes it, and none before.
    using ModalHook = std::function<std::optional<std::vector<Rect>>()>;
    void SetModal(ModalHook hook) { _modal = std::move(hook); }

    // Takes this frame's targets: the focus stays on the one nearest where it was, or goes to
    // the first (top left) when nothing was focused.
    void Refresh(const Scene& scene);
    // Replaces the targets directly (what Refresh collects), keeping the focus as Refresh does.
    void SetTargets(std::vector<Rect> targets, bool modal = false);
    // To the nearest target that way; stays put when there is none.
    void Move(FocusMove move);

    std::optional<Rect> Focused() const;
    const std::vector<Rect>& Targets() const { return _targets; }
    // The targets came from the modal hook at the last refresh.
    bool Modal() const { return _isModal; }

    // The target `move` goes to from `from`: the nearest one whose centre lies that way, with
    // sideways distance counting twice; none when no centre lies that way.
    static std::optional<size_t> Pick(const std::vector<Rect>& targets, Vec2 from, FocusMove move);

private:
    ModalHook _modal;
    std::vector<Rect> _targets;
    std::optional<size_t> _focused;
    std::optional<Vec2> _last; // the focused target's centre, to follow it across refreshes
    bool _isModal = false;
};
