/*
 * Holds a list of target rects and the index of the focused one. A refresh gathers the rects and
 * hands them to SetTargets, which picks the focus again; Move then steps through that list by way
 * of Pick. An index means nothing once the list is replaced, so the remembered centre is what
 * carries the focus from one list to the next.
 */
#include "engine/ui/UIFocus.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"
#include "engine/ui/detail/UITree.h"

#include <algorithm>
#include <cmath>

namespace {
float Distance2(Vec2 a, Vec2 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// Top rows first, then left to right, as a reader meets them.
size_t TopLeft(const std::vector<Rect>& targets) {
    size_t best = 0;
    for (size_t i = 1; i < targets.size(); ++i) {
        const Vec2 c = targets[i].Center(), b = targets[best].Center();
        // Centres within a pixel in height count as one row: at y 100.5 and 100 the smaller x
        // wins, while at 102 and 100 the higher one does.
        if (c.y > b.y + 1 || (std::fabs(c.y - b.y) <= 1 && c.x < b.x)) best = i;
    }
    return best;
}
} // namespace

void UIFocus::Refresh(const Scene& scene) {
    if (_modal) {
        // An empty list from the hook still counts as modal and leaves nothing focused; only
        // nullopt falls through to the canvases' buttons.
        if (std::optional<std::vector<Rect>> modal = _modal()) {
            SetTargets(std::move(*modal), true);
            return;
        }
    }
    std::vector<Rect> targets;
    ui_tree::ForEachVisible(scene, [&](const ui_tree::Node& node) {
        Button* button = node.object->GetComponent<Button>();
        if (!button || button->IsDestroyed()) return;
        const Rect rect = node.ScreenRect();
        if (rect.width <= 0 || rect.height <= 0) return;
        // A button under another control cannot be tapped at its centre.
        if (UI::ButtonAt(scene, rect.Center()) != button) return;
        targets.push_back(rect);
    });
    SetTargets(std::move(targets), false);
}

void UIFocus::SetTargets(std::vector<Rect> targets, bool modal) {
    _targets = std::move(targets);
    _isModal = modal;
    _focused.reset();
    // The remembered centre survives an empty list, so the focus returns near its old place when
    // targets come back.
    if (_targets.empty()) return;
    if (!_last) {
        _focused = TopLeft(_targets);
    } else {
        size_t best = 0;
        for (size_t i = 1; i < _targets.size(); ++i)
            if (Distance2(_targets[i].Center(), *_last) <
                Distance2(_targets[best].Center(), *_last))
                best = i;
        _focused = best;
    }
    // Storing the new centre each time lets the focus follow a target that moves between
    // refreshes.
    _last = _targets[*_focused].Center();
}

void UIFocus::Move(FocusMove move) {
    if (!_focused) return;
    if (std::optional<size_t> next = Pick(_targets, _targets[*_focused].Center(), move)) {
        _focused = next;
        _last = _targets[*next].Center();
    }
}

std::optional<Rect> UIFocus::Focused() const {
    if (!_focused) return std::nullopt;
    return _targets[*_focused];
}

std::optional<size_t> UIFocus::Pick(const std::vector<Rect>& targets, Vec2 from, FocusMove move) {
    const Vec2 dir = move == FocusMove::Up     ? Vec2{0, 1}
                     : move == FocusMove::Down ? Vec2{0, -1}
                     : move == FocusMove::Left ? Vec2{-1, 0}
                                               : Vec2{1, 0};
    std::optional<size_t> best;
    float bestScore = 0;
    for (size_t i = 0; i < targets.size(); ++i) {
        const Vec2 c = targets[i].Center();
        const float dx = c.x - from.x, dy = c.y - from.y;
        // Distance in the direction of the move. The focused target itself gives 0 here and so is
        // never picked again.
        const float along = dx * dir.x + dy * dir.y;
        // A pixel's slack, so a row of buttons a pixel apart is not a step up or down.
        if (along <= 1) continue;
        const float sideways = std::fabs(dx * dir.y - dy * dir.x);
        // Moving right from (0, 0), a target at (100, 0) scores 100 and one at (60, 30) scores 60
        // + 2 * 30 = 120, so the aligned one wins although it is farther. Equal scores keep the
        // earlier target.
        const float score = along + 2 * sideways;
        if (!best || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}
