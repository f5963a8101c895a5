// Haptic feedback: the three impact strengths the game asks for and the device that gives them.
// Game code reaches the process's device through Haptics::Current(); the app installs one.
#pragma once

enum class HapticImpact { Light, Medium, Heavy };

class HapticsDevice {
public:
    virtual ~HapticsDevice() = default;
    // One short impact; returns at once, nothing to wait for and no result to check.
    virtual void Impact(HapticImpact strength) = 0;
};

namespace Haptics {
// The installed device; with none installed, a local device without a controller, which
// gives nothing (the desktop without a game controller).
HapticsDevice& Current();
// Installs `device` (not owned; null uninstalls). The caller keeps it alive while installed.
void SetCurrent(HapticsDevice* device);

// Installs a device for its own lifetime and puts the previous one back (tests, the app's main).
class Scope {
public:
    explicit Scope(HapticsDevice& device);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    HapticsDevice* _previous;
};
} // namespace Haptics
