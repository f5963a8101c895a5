// A control the player taps. A tap is a press that begins and ends over the same interactable
// button (clicked on release, like mainstream engines); its listeners run then, in the frame's
// input phase. The look of the target graphic follows the state through a colour tint.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/reactive/EventStream.h"
#include "engine/ui/Graphic.h"

enum class ButtonLook { Normal, Pressed, Disabled };

struct ButtonTints {
    UIColor normal{1, 1, 1, 1};
    UIColor pressed{0.78f, 0.78f, 0.78f, 1};
    UIColor disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

struct ButtonDef {
    bool interactable = true;
    ButtonTints tints{};
    // The graphic the tint applies to; null: the first graphic on the button's own object.
    Ref<Graphic> targetGraphic{};
};

class Button final : public Component {
public:
    explicit Button(ButtonDef def = {});

    bool Interactable() const { return _interactable; }
    // Turning it off also drops a press in progress, so that press clicks nothing.
    void SetInteractable(bool interactable);

    // Tap listeners: subscribe, and bind the subscription to the listener's object.
    const EventStream<Unit>& OnClick() const { return _onClick; }
    // Runs the listeners as a tap would; does nothing while not interactable.
    void Click();
    // Taps refused while the button was not interactable.
    const EventStream<Unit>& OnDenied() const { return _onDenied; }

    ButtonLook Look() const;
    UIColor Tint() const;
    Graphic* TargetGraphic() const;

private:
    friend class UISystem;

    ButtonTints _tints;
    Ref<Graphic> _targetGraphic;
    EventStream<Unit> _onClick;
    EventStream<Unit> _onDenied;
    int _pressCount = 0;
    uint32_t _pressEpoch = 0; // moves on when presses are dropped
    bool _interactable;
};
