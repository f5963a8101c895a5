// The haptics double for tests: keeps every impact asked for, in order.
#pragma once

#include "platform/haptics/Haptics.h"

#include <vector>

class RecordingHaptics final : public HapticsDevice {
public:
    void Impact(HapticImpact strength) override { impacts.push_back(strength); }

    std::vector<HapticImpact> impacts;
};
