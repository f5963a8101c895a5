/*
 * Looks up the engine's remote-configuration service, creating a local one without an address when
 * there is none, and formats times for the log.
 */
#include "platform/remoteconfig/RemoteConfigService.h"

#include "engine/core/Engine.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"

#include <ctime>

namespace RemoteConfigs {
RemoteConfigService& Of(Engine& engine) {
    if (RemoteConfigService* service = engine.Services().Find<RemoteConfigService>())
        return *service;
    auto& withoutAddress = engine.Services().Emplace<LocalRemoteConfig>(LocalRemoteConfigSetup{});
    // Registered under the interface, so later calls find this same object, along with the
    // defaults set on it.
    engine.Services().Set<RemoteConfigService>(withoutAddress);
    return withoutAddress;
}

void Install(Engine& engine, RemoteConfigService& service) {
    engine.Services().Set<RemoteConfigService>(service);
}

std::string FormatTime(RemoteConfigClock::time_point time) {
    std::time_t t = RemoteConfigClock::to_time_t(time);
    std::tm utc{};
    // Fills the caller's own struct instead of a shared static one, so threads can format times at
    // once.
    gmtime_r(&t, &utc);
    char text[64];
    size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    // strftime returns the length without the terminator, or 0 if the text does not fit, which
    // gives an empty string.
    return std::string(text, n);
}

Scope::Scope(Engine& engine, RemoteConfigService& service)
    : ServiceScope<RemoteConfigService>(engine.Services(), service) {}
} // namespace RemoteConfigs
