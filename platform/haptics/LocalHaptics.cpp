#include "platform/haptics/LocalHaptics.h"

Rumble LocalHaptics::RumbleFor(HapticImpact strength) {
    // A phone's light tick is about 8 ms; controller motors need longer to be felt at all.
    switch (strength) {
    case HapticImpact::Light:
        return {.lowFrequency = 0.2f, .highFrequency = 0.4f, .milliseconds = 30};
    case HapticImpact::Medium:
        return {.lowFrequency = 0.45f, .highFrequency = 0.6f, .milliseconds = 50};
    case HapticImpact::Heavy:
        return {.lowFrequency = 0.8f, .highFrequency = 0.9f, .milliseconds = 80};
    }
    return {};
}

void LocalHaptics::Impact(HapticImpact strength) {
    if (_output) _output->Play(RumbleFor(strength));
}
