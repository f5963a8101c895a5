// The program's haptics: an impact becomes a short rumble on a connected game controller, and
// nothing at all while no controller is connected (a desktop has no vibration motor).
#pragma once

#include "platform/haptics/Haptics.h"

#include <cstdint>

// One rumble request: motor strengths in 0..1 and how long it lasts.
struct Rumble {
    float lowFrequency = 0;
    float highFrequency = 0;
    uint32_t milliseconds = 0;
    constexpr bool operator==(const Rumble&) const = default;
};

// Where rumbles go: the window layer implements it for the controller it has opened.
class RumbleOutput {
public:
    virtual ~RumbleOutput() = default;
    virtual void Play(const Rumble& rumble) = 0;
};

class LocalHaptics final : public HapticsDevice {
public:
    // The rumble each strength gives; light is the short tick of a level-up.
    static Rumble RumbleFor(HapticImpact strength);

    void Impact(HapticImpact strength) override;
    // The connected controller's output (not owned), or null when it goes away.
    void SetOutput(RumbleOutput* output) { _output = output; }

private:
    RumbleOutput* _output = nullptr;
};
