/*
 * Looks up an engine's social SDK; the first lookup that finds none creates a local one, wired to
 * the engine's dispatcher and registered as SocialSdk so that later lookups return the same
 * object.
 */
#include "platform/social/SocialSdk.h"

#include "engine/core/Engine.h"
#include "platform/social/LocalSocialSdk.h"

namespace SocialSdks {
SocialSdk& Of(Engine& engine) {
    if (SocialSdk* sdk = engine.Services().Find<SocialSdk>()) return *sdk;
    auto& local = engine.Services().Emplace<LocalSocialSdk>();
    local.DeliverThrough(engine.GetDispatcher());
    engine.Services().Set<SocialSdk>(local);
    return local;
}

void Install(Engine& engine, SocialSdk& sdk) { engine.Services().Set<SocialSdk>(sdk); }

Scope::Scope(Engine& engine, SocialSdk& sdk) : ServiceScope<SocialSdk>(engine.Services(), sdk) {}
} // namespace SocialSdks
