// Any text as a fetched remote-configuration document, checked with the game's ranges: never a
// crash; what is accepted is finite and in range, and a refusal is one short line.
#include "platform/remoteconfig/RemoteConfigDocument.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    // The game's own (RemoteConfigDataStore::AcceptedRanges), without linking the game.
    const RemoteValueRanges ranges{{"InterstitialWaitingTime", {0, 86400}}};
    RemoteConfigDocument doc = ParseRemoteConfigDocument(body, ranges);
    if (!doc.values) {
        if (doc.error.empty() || doc.error.find('\n') != std::string::npos ||
            doc.error.size() > 200)
            std::abort();
        return 0;
    }
    for (const auto& [key, value] : *doc.values) {
        if (!std::isfinite(value)) std::abort();
        if (auto range = ranges.find(key);
            range != ranges.end() && (value < range->second.min || value > range->second.max))
            std::abort();
    }
    return 0;
}
