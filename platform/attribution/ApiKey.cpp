// The key's form on its own, without the service, so that the settings parser and its fuzz
// target can use it.
#include "platform/attribution/InstallAttribution.h"

#include <algorithm>

namespace InstallAttributions {
bool IsApiKey(std::string_view key) {
    return key.size() == 32 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}
} // namespace InstallAttributions
