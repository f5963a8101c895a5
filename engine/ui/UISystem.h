// The UI input system: right after the input system polls, it turns this frame's touches into
// button presses and clicks, and it answers the input system's pointer-over-UI test. A press
// goes to the button under the finger when it begins; releasing over that same button, still
// interactable, clicks it; the same tap on a button that is not interactable is refused (its
// denied listeners run, for the "no" buzz). A cancelled touch clicks nothing. A cover (a
// full-screen ad drawn over every canvas) takes the touches on it: no button under it is pressed or
// clicked, and the play field counts them as over the UI.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/ui/UITypes.h"

#include <functional>
#include <vector>

class Button;
class Input;

class UISystem : public EngineSystem {
public:
    UISystem(Engine& engine, const Input& input) : _engine(&engine), _input(&input) {}

    // Adds the input system first when it is missing (the UI reads its touches), then this
    // one, and installs the pointer-over-UI hook. Returns the existing one when there is one.
    static UISystem& Install(Engine& engine);

    // Answers whether something drawn over the canvases covers this screen point; none by
    // default.
    using CoverHook = std::function<bool(Vec2 at)>;
    void SetCover(CoverHook cover) { _cover = std::move(cover); }
    bool Covers(Vec2 at) const { return _cover && _cover(at); }

    void PollInput() override;
    SystemSlot Slot() const override { return SystemSlot::UI; }

private:
    struct Press {
        int fingerId = 0;
        Ref<Button> button;
        uint32_t epoch = 0;
        bool denied = false; // on a button that was not interactable
    };

    void Begin(int fingerId, Vec2 at);
    void End(int fingerId, Vec2 at, bool canceled);
    void RefreshLooks();

    Engine* _engine;
    const Input* _input;
    CoverHook _cover;
    std::vector<Press> _presses;
    std::vector<Ref<Button>> _looked; // buttons whose press look was set last frame
};
