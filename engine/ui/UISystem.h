// The UI input system: right after the input system polls, it turns this frame's touches into
// button presses and clicks, and it answers the input system's pointer-over-UI test. A press
// goes to the button under the finger when it begins; releasing over that same button, still
// interactable, clicks it. A cancelled touch clicks nothing.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/ui/UITypes.h"

#include <vector>

class Button;

class UISystem : public EngineSystem {
public:
    // Adds the input system first when it is missing (the UI reads its touches), then this
    // one, and installs the pointer-over-UI hook. Returns the existing one when there is one.
    static UISystem& Install(Engine& engine);

    void PollInput() override;

private:
    struct Press {
        int fingerId = 0;
        Ref<Button> button;
        uint32_t epoch = 0;
    };

    void Begin(int fingerId, Vec2 at);
    void End(int fingerId, Vec2 at, bool canceled);
    void RefreshLooks();

    std::vector<Press> _presses;
    std::vector<Ref<Button>> _looked; // buttons whose press look was set last frame
};
