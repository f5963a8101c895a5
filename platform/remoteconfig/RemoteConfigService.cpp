#include "platform/remoteconfig/RemoteConfigService.h"

#include "platform/remoteconfig/LocalRemoteConfig.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<RemoteConfigService*> gInstalled{nullptr};
} // namespace

namespace RemoteConfigs {
RemoteConfigService& Current() {
    if (RemoteConfigService* service = gInstalled.load()) return *service;
    static LocalRemoteConfig withoutAddress{{}};
    return withoutAddress;
}

void SetCurrent(RemoteConfigService* service) { gInstalled.store(service); }

Scope::Scope(RemoteConfigService& service) : _previous(gInstalled.exchange(&service)) {}

Scope::~Scope() { gInstalled.store(_previous); }

std::string FormatTime(RemoteConfigClock::time_point time) {
    std::time_t t = RemoteConfigClock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[64];
    size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return std::string(text, n);
}
} // namespace RemoteConfigs
