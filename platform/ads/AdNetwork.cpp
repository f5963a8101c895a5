/*
 * Keeps the ads network and its account key as two entries in the engine's service registry, where
 * Find and SdkKey look them up. Install and Scope both write the pair, Scope leaving the network
 * entry to its ServiceScope base.
 */
#include "platform/ads/AdNetwork.h"

#include "engine/core/Engine.h"

#include <utility>

namespace {
// The key goes with the network it was installed with.
struct AdAccount {
    std::string sdkKey;
};
} // namespace

namespace AdNetworks {
AdNetwork* Find(const Engine& engine) { return engine.Services().Find<AdNetwork>(); }

const std::string& SdkKey(const Engine& engine) {
    // A reference is returned, so the no-account case needs a string that outlives the call.
    static const std::string none;
    const AdAccount* account = engine.Services().Find<AdAccount>();
    return account ? account->sdkKey : none;
}

void Install(Engine& engine, AdNetwork& network, std::string sdkKey) {
    engine.Services().Set<AdNetwork>(network);
    engine.Services().Emplace<AdAccount>(AdAccount{std::move(sdkKey)});
}

Scope::Scope(Engine& engine, AdNetwork& network, std::string sdkKey)
    : ServiceScope<AdNetwork>(engine.Services(), network) {
    engine.Services().Emplace<AdAccount>(AdAccount{std::move(sdkKey)});
}
} // namespace AdNetworks
