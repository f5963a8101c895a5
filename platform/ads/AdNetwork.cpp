#include "platform/ads/AdNetwork.h"

#include <utility>

namespace {
AdNetwork* gNetwork = nullptr;
std::string& Key() {
    static std::string key;
    return key;
}
} // namespace

namespace AdNetworks {
AdNetwork* Current() { return gNetwork; }
const std::string& SdkKey() { return Key(); }

void SetCurrent(AdNetwork* network, std::string sdkKey) {
    gNetwork = network;
    Key() = std::move(sdkKey);
}

Scope::Scope(AdNetwork& network, std::string sdkKey)
    : _previousNetwork(gNetwork), _previousKey(Key()) {
    SetCurrent(&network, std::move(sdkKey));
}

Scope::~Scope() { SetCurrent(_previousNetwork, std::move(_previousKey)); }
} // namespace AdNetworks
