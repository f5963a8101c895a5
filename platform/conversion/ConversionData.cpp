/*
 * Stores the SDK and its keys as separate entries in the engine's service registry and reads them
 * back, with a local SDK and empty keys to fall back on.
 */
#include "platform/conversion/ConversionData.h"

#include "engine/core/Engine.h"
#include "platform/conversion/LocalConversionData.h"

#include <utility>

namespace ConversionDatas {
ConversionDataSdk& Of(Engine& engine) {
    if (ConversionDataSdk* sdk = engine.Services().Find<ConversionDataSdk>()) return *sdk;
    auto& withoutAddress =
        engine.Services().Emplace<LocalConversionData>(LocalConversionDataSetup{});
    // Done before the SDK is handed out, because Init passes on whichever dispatcher is set at
    // that moment.
    withoutAddress.DeliverThrough(engine.GetDispatcher());
    engine.Services().Set<ConversionDataSdk>(withoutAddress);
    return withoutAddress;
}

const ConversionKeys& Keys(const Engine& engine) {
    // Static, so the returned reference stays valid after the call.
    static const ConversionKeys none;
    const ConversionKeys* keys = engine.Services().Find<ConversionKeys>();
    return keys ? *keys : none;
}

void Install(Engine& engine, ConversionDataSdk& sdk, ConversionKeys keys) {
    engine.Services().Set<ConversionDataSdk>(sdk);
    engine.Services().Emplace<ConversionKeys>(std::move(keys));
}

Scope::Scope(Engine& engine, ConversionDataSdk& sdk, ConversionKeys keys)
    : ServiceScope<ConversionDataSdk>(engine.Services(), sdk) {
    engine.Services().Emplace<ConversionKeys>(std::move(keys));
}
} // namespace ConversionDatas
