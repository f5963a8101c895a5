// The program's settings: the settings file, then SAWFLING_* environment variables, then the
// command line, each layer over the one before. Secret keys are kept in memory only: they are
// never logged or shown, and the redacted description stands in for them in logs.
#pragma once

#include "app/DataPaths.h"
#include "engine/core/Result.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Settings {
    std::string remoteConfigUrl;   // remote_config_url: http(s) address; empty: no remote values
    std::string adsSdkKey;         // ads_sdk_key, secret
    double adsFillRate = 0.9;      // ads_fill_rate: share of ad loads that get an ad, 0..1
    double adsLatencyMin = 0.5;    // ads_latency_min: seconds an ad load takes at least
    double adsLatencyMax = 2.0;    // ads_latency_max: and at most
    std::string attributionApiKey; // attribution_api_key, secret
    std::string conversionDevKey;  // conversion_dev_key, secret
    std::string conversionAppId;   // conversion_app_id
    // Where the measurement services send; empty: they only keep or count locally.
    std::string analyticsUrl;     // analytics_url: http(s) address of the event collector
    std::string attributionUrl;   // attribution_url: http(s) address for app-open reports
    std::string conversionUrl;    // conversion_url: http(s) address of the conversion data
    bool conversionDebug = false; // conversion_debug: the conversion-data SDK's debug lines

    // notifications_debug: reminders count seconds instead of hours
    bool notificationsDebug = false;

    // One line for logs: every setting, secrets only as <set> or <unset>, the address without
    // its user part or query.
    std::string RedactedDescription() const;
};

// Ad loads take from 0 to this many seconds; a longer latency is refused as a setting.
constexpr double MAX_AD_LATENCY_SECONDS = 60;

// The code of a settings error whose fault lies in the command line's settings (a usage error),
// not in the file or the environment (code 0). The message names the file or variable and the
// problem.
constexpr int SETTINGS_COMMAND_LINE = 1;

// The keys as the file and the command line spell them; the environment variable of a key is
// SAWFLING_ and the key in upper case (SAWFLING_REMOTE_CONFIG_URL).
const std::vector<std::string_view>& SettingKeys();

// The settings file (a missing one gives the defaults), the environment over it, and the
// command line's `flags` (key to text) over both. A malformed file fails with an error naming
// it, and the file is left as it is. The flags are checked first, so a bad one is reported as
// the command line's whatever the file holds; so is a latency range made upside down by a flag.
Result<Settings> LoadSettings(const std::filesystem::path& file, const EnvLookup& env = ProcessEnv,
                              const std::map<std::string, std::string>& flags = {});

// The settings file's text over the defaults; `fileName` names it in errors. The check across
// keys waits for the other layers (LoadSettings).
Result<Settings> ParseSettingsText(std::string_view text, const std::string& fileName);

// The command line's settings, key to text, over `base`; an unknown key or a bad value fails.
// Values are checked together once all layers are in (ads_latency_min <= ads_latency_max).
Result<Settings> MergeSettings(Settings base, const std::map<std::string, std::string>& flags);
