#include "app/Settings.h"

#include "platform/attribution/InstallAttribution.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {
enum class Kind { Text, Address, Fraction, Seconds, ApiKey, HeaderText, Flag };

struct Entry {
    std::string_view key;
    Kind kind;
    bool secret = false;
    std::string Settings::*text = nullptr;
    double Settings::*number = nullptr;
    bool Settings::*flag = nullptr;
};

const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries{
        {"remote_config_url", Kind::Address, false, &Settings::remoteConfigUrl},
        {"ads_sdk_key", Kind::Text, true, &Settings::adsSdkKey},
        {"ads_fill_rate", Kind::Fraction, false, nullptr, &Settings::adsFillRate},
        {"ads_latency_min", Kind::Seconds, false, nullptr, &Settings::adsLatencyMin},
        {"ads_latency_max", Kind::Seconds, false, nullptr, &Settings::adsLatencyMax},
        {"attribution_api_key", Kind::ApiKey, true, &Settings::attributionApiKey},
        {"conversion_dev_key", Kind::HeaderText, true, &Settings::conversionDevKey},
        {"conversion_app_id", Kind::HeaderText, false, &Settings::conversionAppId},
        {"analytics_url", Kind::Address, false, &Settings::analyticsUrl},
        {"attribution_url", Kind::Address, false, &Settings::attributionUrl},
        {"conversion_url", Kind::Address, false, &Settings::conversionUrl},
        {"conversion_debug", Kind::Flag, false, nullptr, nullptr, &Settings::conversionDebug},
    };
    return entries;
}

const Entry* Find(std::string_view key) {
    for (const Entry& e : Entries())
        if (e.key == key) return &e;
    return nullptr;
}

bool IsWebAddress(std::string_view url) {
    auto startsWith = [&](std::string_view prefix) {
        return url.size() > prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), url.begin(), [](char p, char c) {
                   return p == std::tolower(static_cast<unsigned char>(c));
               });
    };
    return startsWith("http://") || startsWith("https://");
}

// Checks and stores one value; returns the problem, or empty.
std::string Store(Settings& s, const Entry& e, const std::string* text, std::optional<double> n) {
    switch (e.kind) {
    case Kind::Text:
    case Kind::Address:
        if (!text) return "must be a string";
        if (e.kind == Kind::Address && !text->empty() && !IsWebAddress(*text))
            return "must be an http:// or https:// address";
        s.*e.text = *text;
        return {};
    case Kind::ApiKey:
        if (!text) return "must be a string";
        if (!text->empty() && !InstallAttributions::IsApiKey(*text))
            return "must be 32 capital letters and digits";
        s.*e.text = *text;
        return {};
    case Kind::HeaderText:
        // These go into request headers: no spaces, line breaks or other control characters.
        if (!text) return "must be a string";
        if (!std::all_of(text->begin(), text->end(), [](char c) { return c > 0x20 && c < 0x7f; }))
            return "must be printable ASCII without spaces";
        s.*e.text = *text;
        return {};
    case Kind::Flag:
        if (!text || (*text != "true" && *text != "false" && *text != "1" && *text != "0"))
            return "must be true or false";
        s.*e.flag = *text == "true" || *text == "1";
        return {};
    case Kind::Fraction:
        if (!n || !std::isfinite(*n) || *n < 0 || *n > 1) return "must be a number from 0 to 1";
        s.*e.number = *n;
        return {};
    case Kind::Seconds:
        if (!n || !std::isfinite(*n) || *n < 0) return "must be a number of seconds, 0 or more";
        s.*e.number = *n;
        return {};
    }
    return {};
}

std::optional<double> ParseNumber(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// A value given as text (the environment, the command line).
std::string StoreText(Settings& s, const Entry& e, const std::string& text) {
    bool numeric = e.kind == Kind::Fraction || e.kind == Kind::Seconds;
    std::string problem =
        numeric ? Store(s, e, nullptr, ParseNumber(text)) : Store(s, e, &text, std::nullopt);
    // A refused header value may hold line breaks: it is not echoed.
    if (!problem.empty() && !e.secret && e.kind != Kind::HeaderText)
        problem += ", got \"" + text + "\"";
    return problem;
}

std::string CheckTogether(const Settings& s) {
    // An address without the key it needs would send reports nobody can take.
    if (!s.attributionUrl.empty() && s.attributionApiKey.empty())
        return "settings: attribution_url is set but attribution_api_key is not";
    if (!s.conversionUrl.empty() && (s.conversionDevKey.empty() || s.conversionAppId.empty()))
        return "settings: conversion_url is set but conversion_dev_key or conversion_app_id is not";
    if (s.adsLatencyMin > s.adsLatencyMax) {
        std::ostringstream out;
        out << "settings: ads_latency_min (" << s.adsLatencyMin << ") is above ads_latency_max ("
            << s.adsLatencyMax << ")";
        return out.str();
    }
    return {};
}

SettingsResult Done(Settings s) {
    if (std::string problem = CheckTogether(s); !problem.empty()) return {{}, problem};
    return {std::move(s), {}};
}

std::string LineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string ReadFile(const fs::path& file, Settings& s) {
    const std::string name = file.string();
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return {};
    if (ec) return name + ": cannot read the settings file: " + ec.message();
    if (!fs::is_regular_file(status)) return name + ": the settings file is not a regular file";
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (!in && !in.eof()) return name + ": cannot read the settings file";
    const std::string text = buffer.str();

    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's own message quotes the text near the fault, which may be a secret.
        return name + ": the settings file is not valid JSON (" + LineAndColumn(text, e.byte) + ")";
    }
    if (!doc.is_object()) return name + ": the settings file must hold one JSON object";
    for (auto& [key, value] : doc.items()) {
        const Entry* e = Find(key);
        if (!e) return name + ": unknown setting \"" + key + "\"";
        std::string text;
        const std::string* asText = nullptr;
        if (value.is_string()) {
            text = value.get<std::string>();
            asText = &text;
        }
        if (value.is_boolean() && e->kind == Kind::Flag) {
            text = value.get<bool>() ? "true" : "false";
            asText = &text;
        }
        std::optional<double> asNumber;
        if (value.is_number()) asNumber = value.get<double>();
        if (std::string problem = Store(s, *e, asText, asNumber); !problem.empty())
            return name + ": " + key + " " + problem;
    }
    return {};
}

std::string EnvName(std::string_view key) {
    std::string name = "SAWFLING_";
    for (char c : key) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// scheme://host/path, without "user:password@", "?query" or "#fragment".
std::string RedactedAddress(const std::string& url) {
    std::string out = url.substr(0, url.find_first_of("?#"));
    size_t start = out.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = out.find('/', start);
    size_t at = out.rfind('@', end == std::string::npos ? out.size() : end);
    if (at != std::string::npos && at >= start) out.erase(start, at + 1 - start);
    return out;
}
} // namespace

const std::vector<std::string_view>& SettingKeys() {
    static const std::vector<std::string_view> keys = [] {
        std::vector<std::string_view> k;
        for (const Entry& e : Entries()) k.push_back(e.key);
        return k;
    }();
    return keys;
}

std::string Settings::RedactedDescription() const {
    std::ostringstream out;
    const char* separator = "";
    for (const Entry& e : Entries()) {
        out << separator << e.key << '=';
        separator = " ";
        if (e.number) {
            out << this->*e.number;
        } else if (e.flag) {
            out << (this->*e.flag ? "true" : "false");
        } else if (e.secret) {
            out << ((this->*e.text).empty() ? "<unset>" : "<set>");
        } else if (e.kind == Kind::Address) {
            out << ((this->*e.text).empty() ? "<unset>" : RedactedAddress(this->*e.text));
        } else {
            out << ((this->*e.text).empty() ? "<unset>" : this->*e.text);
        }
    }
    return out.str();
}

SettingsResult LoadSettings(const fs::path& file, const EnvLookup& env,
                            const std::map<std::string, std::string>& flags) {
    Settings s;
    if (std::string problem = ReadFile(file, s); !problem.empty()) return {{}, problem};
    for (const Entry& e : Entries()) {
        std::string name = EnvName(e.key);
        const char* value = env(name.c_str());
        if (!value || !*value) continue;
        if (std::string problem = StoreText(s, e, value); !problem.empty())
            return {{}, name + ": " + problem};
    }
    return MergeSettings(std::move(s), flags);
}

SettingsResult MergeSettings(Settings base, const std::map<std::string, std::string>& flags) {
    for (const auto& [key, value] : flags) {
        const Entry* e = Find(key);
        if (!e) return {{}, "unknown setting \"" + key + "\" on the command line"};
        if (std::string problem = StoreText(base, *e, value); !problem.empty())
            return {{}, "command line " + key + ": " + problem};
    }
    return Done(std::move(base));
}
