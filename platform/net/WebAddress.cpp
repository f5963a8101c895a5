// The address check on its own, without libcurl, so that the settings parser and its fuzz target
// can use it.
#include "platform/net/Http.h"

#include <algorithm>
#include <cctype>

namespace Http {
bool IsWebAddress(std::string_view url) {
    auto startsWith = [&](std::string_view prefix) {
        return url.size() > prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), url.begin(), [](char p, char c) {
                   return p == std::tolower(static_cast<unsigned char>(c));
               });
    };
    return startsWith("http://") || startsWith("https://");
}
} // namespace Http
