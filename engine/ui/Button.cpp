/*
 * Works out a button's look, tint and target graphic on demand from its interactable flag and
 * press count, so nothing here needs refreshing when either changes.
 */
#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"

Button::Button(ButtonDef def)
    : _tints(def.tints), _targetGraphic(def.targetGraphic), _interactable(def.interactable) {}

void Button::SetInteractable(bool interactable) {
    if (interactable == _interactable) return;
    _interactable = interactable;
    if (!interactable) {
        _pressCount = 0;
        ++_pressEpoch;
    }
}

void Button::Click() {
    if (_interactable) _onClick.OnNext();
}

ButtonLook Button::Look() const {
    // Tested before the press count, so a disabled button looks disabled whatever the count holds.
    if (!_interactable) return ButtonLook::Disabled;
    return _pressCount > 0 ? ButtonLook::Pressed : ButtonLook::Normal;
}

UIColor Button::Tint() const {
    switch (Look()) {
    case ButtonLook::Pressed: return _tints.pressed;
    case ButtonLook::Disabled: return _tints.disabled;
    case ButtonLook::Normal: break;
    }
    return _tints.normal;
}

Graphic* Button::TargetGraphic() const {
    // Resolved on each call, falling back whenever the handle yields null.
    if (Graphic* g = _targetGraphic.Get()) return g;
    return GetObject().GetComponent<Graphic>();
}
