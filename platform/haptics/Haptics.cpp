#include "platform/haptics/Haptics.h"

#include "platform/haptics/LocalHaptics.h"

namespace {
HapticsDevice* installed = nullptr;
} // namespace

namespace Haptics {
HapticsDevice& Current() {
    if (installed) return *installed;
    static LocalHaptics noController;
    return noController;
}

void SetCurrent(HapticsDevice* device) { installed = device; }

Scope::Scope(HapticsDevice& device) : _previous(installed) { installed = &device; }

Scope::~Scope() { installed = _previous; }
} // namespace Haptics
