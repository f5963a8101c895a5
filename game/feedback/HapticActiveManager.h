// The one switch and entry point for haptic feedback: a light impact on every Impact() while
// activated. On by default and for every run (not persisted); survives scene changes.
#pragma once

#include "game/foundation/SingletonBehaviour.h"

class HapticActiveManager : public SingletonBehaviour<HapticActiveManager> {
public:
    bool IsActivated() const { return _isActivated; }
    void SetIsActivated(bool activated) { _isActivated = activated; }

    // One light impact from the installed haptics device, if activated.
    void Impact();

protected:
    void Start() override;

private:
    bool _isActivated = true;
};
