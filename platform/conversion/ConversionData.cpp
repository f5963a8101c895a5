#include "platform/conversion/ConversionData.h"

#include "platform/conversion/LocalConversionData.h"

#include <utility>

namespace {
ConversionDataSdk* installed = nullptr;
ConversionKeys& InstalledKeys() {
    static ConversionKeys keys;
    return keys;
}
} // namespace

namespace ConversionDatas {
ConversionDataSdk& Current() {
    if (installed) return *installed;
    static LocalConversionData withoutAddress{{}};
    return withoutAddress;
}

const ConversionKeys& Keys() { return InstalledKeys(); }

void SetCurrent(ConversionDataSdk* sdk, ConversionKeys keys) {
    installed = sdk;
    InstalledKeys() = std::move(keys);
}

Scope::Scope(ConversionDataSdk& sdk, ConversionKeys keys)
    : _previous(installed), _previousKeys(InstalledKeys()) {
    SetCurrent(&sdk, std::move(keys));
}

Scope::~Scope() { SetCurrent(_previous, std::move(_previousKeys)); }
} // namespace ConversionDatas
