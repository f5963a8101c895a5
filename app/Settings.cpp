/*
 * Builds one checked settings value out of JSON text, environment variables and command-line
 * flags. A table ties each key to a kind and to the member that holds its value, and all three
 * sources look keys up there and store through the same checks. Inside, a problem travels as a
 * string, empty meaning success, and the public functions wrap it in an Error. LoadSettings tries
 * the flags on a scratch value, reads the file, lays the environment over it, then has
 * MergeSettings apply the flags for good and run the checks that span several keys.
 */
#include "app/Settings.h"

#include "engine/core/EchoInput.h"
#include "platform/attribution/InstallAttribution.h"
#include "platform/net/Http.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// Picks the check in Store and the member pointer it writes through: Fraction and Seconds use
// number, Flag uses flag, the rest use text.
enum class Kind { Text, Address, Fraction, Seconds, ApiKey, HeaderText, Flag };

// One row of the table. Exactly one member pointer is set, and it must fit the kind, since Store
// dereferences it without a test.
struct Entry {
    std::string_view key;
    Kind kind;
    bool secret = false;
    std::string Settings::*text = nullptr;
    double Settings::*number = nullptr;
    bool Settings::*flag = nullptr;
};

// Built on the first call and constant afterwards, so the pointers Find returns stay good. The row
// order is also the order of SettingKeys and of the log description.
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
        {"notifications_debug", Kind::Flag, false, nullptr, nullptr, &Settings::notificationsDebug},
        {"analytics_url", Kind::Address, false, &Settings::analyticsUrl},
        {"attribution_url", Kind::Address, false, &Settings::attributionUrl},
        {"conversion_url", Kind::Address, false, &Settings::conversionUrl},
        {"conversion_debug", Kind::Flag, false, nullptr, nullptr, &Settings::conversionDebug},
    };
    return entries;
}

// Exact, case-sensitive match; null means an unknown key, which callers turn into an error.
const Entry* Find(std::string_view key) {
    for (const Entry& e : Entries())
        if (e.key == key) return &e;
    return nullptr;
}

// Stream formatting drops trailing zeros: 60 gives "60", where std::to_string would give
// "60.000000".
std::string Number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Checks and stores one value; returns the problem, or empty. A flag comes as a JSON boolean
// or as the text true, false, 1 or 0.
std::string Store(Settings& s, const Entry& e, const std::string* text, std::optional<double> n,
                  std::optional<bool> flag = std::nullopt) {
    // Each case checks before it assigns, so a refused value leaves the settings as they were.
    switch (e.kind) {
    case Kind::Flag:
        // Text decides when it is one of the four spellings; anything else, such as "yes" or
        // "True", leaves the flag empty and is refused.
        if (text && (*text == "true" || *text == "1")) flag = true;
        if (text && (*text == "false" || *text == "0")) flag = false;
        if (!flag) return "must be true or false";
        s.*e.flag = *flag;
        return {};
    case Kind::Text:
    case Kind::Address:
        if (!text) return "must be a string";
        // Empty text skips the address check, so an address can be switched off by a later layer.
        if (e.kind == Kind::Address && !text->empty() && !Http::IsWebAddress(*text))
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
        // Bytes of 0x80 and up fail whether char is signed (they are negative) or unsigned (they
        // exceed 0x7f). Empty text passes.
        if (!std::all_of(text->begin(), text->end(), [](char c) { return c > 0x20 && c < 0x7f; }))
            return "must be printable ASCII without spaces";
        s.*e.text = *text;
        return {};
    case Kind::Fraction:
        // The finite test is needed for NaN, which compares false with both bounds and would
        // otherwise get through; from_chars does accept the text "nan".
        if (!n || !std::isfinite(*n) || *n < 0 || *n > 1) return "must be a number from 0 to 1";
        s.*e.number = *n;
        return {};
    case Kind::Seconds:
        // Bounded, so that the ads network's float seconds stay finite.
        if (!n || !std::isfinite(*n) || *n < 0 || *n > MAX_AD_LATENCY_SECONDS)
            return "must be a number of seconds from 0 to " + Number(MAX_AD_LATENCY_SECONDS);
        s.*e.number = *n;
        return {};
    }
    return {};
}

// The whole text must be the number: "0.5s" stops before the end and is refused, as are empty text
// and values out of double's range. Unlike strtod, from_chars ignores the locale and skips no
// leading spaces.
std::optional<double> ParseNumber(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// A value given as text (the environment, the command line).
std::string StoreText(Settings& s, const Entry& e, const std::string& text) {
    // Numeric kinds reach Store as a parsed number with no text, so text that is no number gets
    // the same message as one out of range.
    bool numeric = e.kind == Kind::Fraction || e.kind == Kind::Seconds;
    std::string problem =
        numeric ? Store(s, e, nullptr, ParseNumber(text)) : Store(s, e, &text, std::nullopt);
    // A refused header value may hold line breaks: it is not echoed.
    if (!problem.empty() && !e.secret && e.kind != Kind::HeaderText)
        problem += ", got \"" + EchoInput(text) + "\"";
    return problem;
}

// Kept apart from Store because one layer may supply an address and another its key; no single
// layer can be judged alone.
std::string CheckTogether(const Settings& s) {
    // An address without the key it needs would send reports nobody can take.
    if (!s.attributionUrl.empty() && s.attributionApiKey.empty())
        return "settings: attribution_url is set but attribution_api_key is not";
    if (!s.conversionUrl.empty() && (s.conversionDevKey.empty() || s.conversionAppId.empty()))
        return "settings: conversion_url is set but conversion_dev_key or conversion_app_id is not";
    // Equal ends are allowed. Setting just the maximum to 0.2 fails, because the default minimum
    // of 0.5 still stands.
    if (s.adsLatencyMin > s.adsLatencyMax) {
        std::ostringstream out;
        out << "settings: ads_latency_min (" << s.adsLatencyMin << ") is above ads_latency_max ("
            << s.adsLatencyMax << ")";
        return out.str();
    }
    return {};
}

Result<Settings> Checked(Settings s) {
    if (std::string problem = CheckTogether(s); !problem.empty()) return Error{problem};
    return s;
}

std::string LineAndColumn(std::string_view text, size_t byte) {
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

// The file's text, or the problem reading it; a missing file reads as no text.
std::optional<std::string> ReadText(const fs::path& file, std::string& problem) {
    const std::string name = file.string();
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    // Tested before the error code, which may be set for a missing file too.
    if (status.type() == fs::file_type::not_found) return std::string();
    if (ec) {
        problem = name + ": cannot read the settings file: " + ec.message();
        return std::nullopt;
    }
    // Links are followed by fs::status, so a link to a regular file is accepted while a directory
    // is refused.
    if (!fs::is_regular_file(status)) {
        problem = name + ": the settings file is not a regular file";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    // Copying an empty file sets the buffer's fail bit, so only its bad bit is tested and an empty
    // file reads as empty text. A failed open shows in the input stream.
    if (!in || buffer.bad()) {
        problem = name + ": cannot read the settings file";
        return std::nullopt;
    }
    return buffer.str();
}

// Parses and stores the file's settings into `s`; returns the problem, or empty.
std::string ParseInto(std::string_view text, const std::string& name, Settings& s) {
    // Empty text means all defaults; the parser would reject it.
    if (text.empty()) return {};
    // The key being read, so that a number the parser cannot hold is reported with its key.
    std::string key;
    // Depth 1 holds the root object's own keys, so nested keys don't replace the noted one.
    // Returning true keeps each parsed element in the document.
    auto noteKey = [&key](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (depth == 1 && event == nlohmann::json::parse_event_t::key && parsed.is_string())
            key = parsed.get<std::string>();
        return true;
    };
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text, noteKey);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's own message quotes the text near the fault, which may be a secret.
        return name + ": the settings file is not valid JSON (" + LineAndColumn(text, e.byte) + ")";
    } catch (const nlohmann::json::out_of_range&) {
        // No key has been noted when the number stands outside the root object's members, as in a
        // bare number or an array.
        return name + ": " + (key.empty() ? "a number" : EchoInput(key)) +
               " is a number too large to read";
    } catch (const nlohmann::json::exception&) {
        return name + ": the settings file cannot be read as JSON";
    }
    if (!doc.is_object()) return name + ": the settings file must hold one JSON object";
    // The parser keeps the last of duplicate keys, and the items come sorted by key, so the
    // problem reported is the first by name and not by place in the file.
    for (auto& [key, value] : doc.items()) {
        const Entry* e = Find(key);
        if (!e) return name + ": unknown setting \"" + EchoInput(key) + "\"";
        // At most one of the three forms is filled. Null, arrays and objects fill none, so Store
        // refuses them. A quoted "0.5" is refused for a numeric setting here, though the
        // environment accepts that text.
        std::string text;
        const std::string* asText = nullptr;
        if (value.is_string()) {
            text = value.get<std::string>();
            asText = &text;
        }
        std::optional<double> asNumber;
        if (value.is_number()) asNumber = value.get<double>();
        std::optional<bool> asFlag;
        if (value.is_boolean()) asFlag = value.get<bool>();
        if (std::string problem = Store(s, *e, asText, asNumber, asFlag); !problem.empty())
            return name + ": " + key + " " + problem;
    }
    return {};
}

std::string EnvName(std::string_view key) {
    std::string name = "SAWFLING_";
    // The cast matters because toupper is undefined for negative char values.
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
// The command line's values over `s`; returns the first problem, or empty.
std::string StoreFlags(Settings& s, const std::map<std::string, std::string>& flags) {
    // The map is sorted, so the first problem is the first by key. Values stored before it remain
    // in the target, which callers then discard.
    for (const auto& [key, value] : flags) {
        const Entry* e = Find(key);
        if (!e) return "unknown setting \"" + EchoInput(key) + "\" on the command line";
        if (std::string problem = StoreText(s, *e, value); !problem.empty())
            return "command line " + key + ": " + problem;
    }
    return {};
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

// Number and flag rows are printed before the secret test is reached, so a secret setting has to
// be a text one. Output begins like "remote_config_url=<unset> ads_sdk_key=<set>
// ads_fill_rate=0.9".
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

Result<Settings> ParseSettingsText(std::string_view text, const std::string& fileName) {
    Settings s;
    if (std::string problem = ParseInto(text, fileName, s); !problem.empty()) return Error{problem};
    return s;
}

Result<Settings> LoadSettings(const fs::path& file, const EnvLookup& env,
                              const std::map<std::string, std::string>& flags) {
    // The command line first: its faults are usage errors, whatever the file holds.
    Settings scratch;
    // Only the problem is wanted here. The values are stored for good after the environment, which
    // would otherwise overwrite them.
    std::string problem = StoreFlags(scratch, flags);
    if (!problem.empty()) return Error{problem, SETTINGS_COMMAND_LINE};
    std::optional<std::string> text = ReadText(file, problem);
    if (!text) return Error{problem};
    Result<Settings> parsed = ParseSettingsText(*text, file.string());
    if (!parsed) return parsed;
    Settings s = std::move(parsed).Get();
    for (const Entry& e : Entries()) {
        std::string name = EnvName(e.key);
        const char* value = env(name.c_str());
        // An empty variable counts as unset, so it can't clear a text value from the file; an
        // empty flag can.
        if (!value || !*value) continue;
        if (problem = StoreText(s, e, value); !problem.empty()) return Error{name + ": " + problem};
    }
    // Every flag has already passed its own check above, so a failure here comes from the checks
    // across keys.
    return MergeSettings(std::move(s), flags);
}

Result<Settings> MergeSettings(Settings base, const std::map<std::string, std::string>& flags) {
    if (std::string problem = StoreFlags(base, flags); !problem.empty())
        return Error{problem, SETTINGS_COMMAND_LINE};
    Result<Settings> done = Checked(std::move(base));
    // The range is the command line's fault when it set either end.
    if (!done && (flags.count("ads_latency_min") != 0 || flags.count("ads_latency_max") != 0))
        return Error{done.GetError().message, SETTINGS_COMMAND_LINE};
    return done;
}
