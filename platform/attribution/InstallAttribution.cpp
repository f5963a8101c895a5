#include "platform/attribution/InstallAttribution.h"

#include "platform/attribution/LocalInstallAttribution.h"

#include <algorithm>
#include <utility>

namespace {
InstallAttribution* installed = nullptr;
std::string& Key() {
    static std::string key;
    return key;
}
} // namespace

namespace InstallAttributions {
InstallAttribution& Current() {
    if (installed) return *installed;
    static LocalInstallAttribution counting{{}};
    return counting;
}

const std::string& ApiKey() { return Key(); }

void SetCurrent(InstallAttribution* sdk, std::string apiKey) {
    installed = sdk;
    Key() = std::move(apiKey);
}

Scope::Scope(InstallAttribution& sdk, std::string apiKey)
    : _previous(installed), _previousKey(Key()) {
    SetCurrent(&sdk, std::move(apiKey));
}

Scope::~Scope() { SetCurrent(_previous, std::move(_previousKey)); }
} // namespace InstallAttributions
