/*
 * Keeps the SDK and its API key in the engine's service registry as two separate entries, so each
 * can be looked up without the other. Without an installed SDK, a lookup creates one that has no
 * address.
 */
#include "platform/attribution/InstallAttribution.h"

#include "engine/core/Engine.h"
#include "platform/attribution/LocalInstallAttribution.h"

#include <utility>

namespace {
// The key goes with the SDK it was installed with.
struct AttributionAccount {
    std::string apiKey;
};
} // namespace

namespace InstallAttributions {
InstallAttribution& Of(Engine& engine) {
    if (InstallAttribution* sdk = engine.Services().Find<InstallAttribution>()) return *sdk;
    auto& counting =
        engine.Services().Emplace<LocalInstallAttribution>(LocalInstallAttributionSetup{});
    // Registered under the interface too, so the next call finds this one instead of making
    // another.
    engine.Services().Set<InstallAttribution>(counting);
    return counting;
}

const std::string& ApiKey(const Engine& engine) {
    // Static, because the caller gets a reference that must outlive this call.
    static const std::string none;
    const AttributionAccount* account = engine.Services().Find<AttributionAccount>();
    return account ? account->apiKey : none;
}

void Install(Engine& engine, InstallAttribution& sdk, std::string apiKey) {
    engine.Services().Set<InstallAttribution>(sdk);
    engine.Services().Emplace<AttributionAccount>(AttributionAccount{std::move(apiKey)});
}

Scope::Scope(Engine& engine, InstallAttribution& sdk, std::string apiKey)
    : ServiceScope<InstallAttribution>(engine.Services(), sdk) {
    engine.Services().Emplace<AttributionAccount>(AttributionAccount{std::move(apiKey)});
}
} // namespace InstallAttributions
