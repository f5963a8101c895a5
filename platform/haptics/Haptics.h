// Haptic feedback: the three impact strengths the game asks for and the device that gives them.
// Game code reaches its engine's device through Haptics::Of(engine); the app installs one.
#pragma once

#include "engine/core/ServiceRegistry.h"

class Engine;

enum class HapticImpact { Light, Medium, Heavy };

class HapticsDevice {
public:
    virtual ~HapticsDevice() = default;
    // One short impact; returns at once, nothing to wait for and no result to check.
    virtual void Impact(HapticImpact strength) = 0;
};

namespace Haptics {
// The engine's device; with none installed, a local device without a controller, which
// gives nothing (the desktop without a game controller).
HapticsDevice& Of(Engine& engine);
// Makes `device` (not owned) the engine's. The caller keeps it alive longer than the engine.
void Install(Engine& engine, HapticsDevice& device);
// Makes `device` the engine's for its own lifetime and puts the previous one back (tests). Made
// after the engine, so it ends first.
class Scope : public ServiceScope<HapticsDevice> {
public:
    Scope(Engine& engine, HapticsDevice& device);
};
} // namespace Haptics
