// Holds the UI overlays other parts spawn: the perfect-release text, shown when the weapon is
// released at full spin speed.
#pragma once

#include "engine/core/Handle.h"
#include "game/foundation/SingletonBehaviour.h"
#include "game/world/OneshotAnimatedObject.h"

class UIEffector : public SingletonBehaviour<UIEffector> {
public:
    // Set by the scene: the hidden template (from OneshotAnimatedObject::MakeTemplate).
    Ref<OneshotAnimatedObject> _perfectText;

    // The template; spawn copies with its Generate(). Null when the scene set none.
    OneshotAnimatedObject* PerfectText() const { return _perfectText.Get(); }
};
