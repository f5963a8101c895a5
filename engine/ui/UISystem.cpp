#include "engine/ui/UISystem.h"

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"

#include <algorithm>

UISystem& UISystem::Install(Engine& engine) {
    if (UISystem* existing = engine.GetSystem<UISystem>()) return *existing;
    Input& input = Input::Install(engine);
    UISystem& ui = engine.AddSystem<UISystem>(engine, input);
    input.SetPointerOverUIHook([&ui, &engine](int, Vec3 p) {
        const Vec2 at{p.x, p.y};
        return ui.Covers(at) || UI::IsPointerOverUI(engine.GetScene(), at);
    });
    return ui;
}

void UISystem::PollInput() {
    const std::vector<Touch>& touches = _input->Touches();
    // A finger that vanished without an end (a new touch source) presses nothing any more.
    std::erase_if(_presses, [&](const Press& p) {
        return std::none_of(touches.begin(), touches.end(),
                            [&](const Touch& t) { return t.fingerId == p.fingerId; });
    });
    // Listeners may run scene code; the touches belong to the input system and stay put.
    for (const Touch& t : touches) {
        Vec2 at{t.position.x, t.position.y};
        switch (t.phase) {
        case TouchPhase::Began: Begin(t.fingerId, at); break;
        case TouchPhase::Ended: End(t.fingerId, at, false); break;
        case TouchPhase::Canceled: End(t.fingerId, at, true); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: break;
        }
    }
    RefreshLooks();
}

void UISystem::Begin(int fingerId, Vec2 at) {
    std::erase_if(_presses, [&](const Press& p) { return p.fingerId == fingerId; });
    if (Covers(at)) return;
    Button* button = UI::ButtonAt(_engine->GetScene(), at);
    if (!button) return;
    _presses.push_back({.fingerId = fingerId,
                        .button = button,
                        .epoch = button->_pressEpoch,
                        .denied = !button->Interactable()});
}

void UISystem::End(int fingerId, Vec2 at, bool canceled) {
    auto it = std::find_if(_presses.begin(), _presses.end(),
                           [&](const Press& p) { return p.fingerId == fingerId; });
    if (it == _presses.end()) return;
    Press press = *it;
    _presses.erase(it);
    Button* button = press.button.Get();
    if (canceled || !button || button->_pressEpoch != press.epoch) return;
    // A cover that came up while the finger was down takes the lift as well.
    if (Covers(at) || UI::ButtonAt(_engine->GetScene(), at) != button) return;
    if (press.denied) {
        // Still not interactable: a button that came on under the finger takes no tap either.
        if (!button->Interactable()) button->_onDenied.OnNext();
        return;
    }
    button->Click();
}

void UISystem::RefreshLooks() {
    for (const Ref<Button>& b : _looked)
        if (Button* button = b.Get()) button->_pressCount = 0;
    _looked.clear();
    for (const Press& p : _presses) {
        Button* button = p.button.Get();
        if (!button || p.denied || button->_pressEpoch != p.epoch) continue;
        Vec3 at = _input->PointerPosition();
        for (const Touch& t : _input->Touches())
            if (t.fingerId == p.fingerId) at = t.position;
        if (Covers({at.x, at.y}) || UI::ButtonAt(_engine->GetScene(), {at.x, at.y}) != button)
            continue;
        ++button->_pressCount;
        _looked.push_back(button);
    }
}
