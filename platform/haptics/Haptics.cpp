/*
 * Keeps an engine's haptics device in its service registry; the first lookup that finds none
 * registers a controller-less fallback there.
 */
#include "platform/haptics/Haptics.h"

#include "engine/core/Engine.h"
#include "platform/haptics/LocalHaptics.h"

namespace Haptics {
HapticsDevice& Of(Engine& engine) {
    if (HapticsDevice* device = engine.Services().Find<HapticsDevice>()) return *device;
    LocalHaptics& noController = engine.Services().Emplace<LocalHaptics>();
    // Lookups ask for the interface type, so the fallback is registered under it too.
    engine.Services().Set<HapticsDevice>(noController);
    return noController;
}

void Install(Engine& engine, HapticsDevice& device) {
    engine.Services().Set<HapticsDevice>(device);
}

Scope::Scope(Engine& engine, HapticsDevice& device)
    : ServiceScope<HapticsDevice>(engine.Services(), device) {}
} // namespace Haptics
