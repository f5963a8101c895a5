// The document a remote-configuration fetch brings: one JSON object of finite numbers, each
// within the range its key accepts. Parsing only, no network, so any text can be checked.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The values a key accepts, both ends included.
struct RemoteValueRange {
    double min = 0;
    double max = 0;
};
using RemoteValueRanges = std::map<std::string, RemoteValueRange, std::less<>>;

struct RemoteConfigDocument {
    std::optional<std::map<std::string, double>> values; // empty when the document is refused
    std::string error; // one line: why it was refused (keys quoted short)
};

// Keys without a range take any finite number.
RemoteConfigDocument ParseRemoteConfigDocument(std::string_view body,
                                               const RemoteValueRanges& ranges = {});
