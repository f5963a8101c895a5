// Settings from the file, the environment and the command line, the errors for bad ones, and
// what the redacted description lets through.
#include "app/Settings.h"
#include "tests/support/RunProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {
using Vars = std::map<std::string, std::string>;

EnvLookup EnvOf(const Vars& vars) {
    return [vars](const char* name) -> const char* {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

bool CommandLineFault(const Result<Settings>& r) {
    return !r && r.GetError().code == SETTINGS_COMMAND_LINE;
}

class SettingsTest : public ::testing::Test {
protected:
    std::string SettingsFile(const std::string& contents) {
        std::string path = dir.File("settings.json");
        WriteFile(path, contents);
        return path;
    }
    TempDir dir;
};
} // namespace

TEST_F(SettingsTest, AMissingFileGivesTheDefaults) {
    Result<Settings> r = LoadSettings(dir.File("absent.json"), EnvOf({}));
    ASSERT_TRUE(r) << r.ErrorMessage();
    EXPECT_EQ(r->remoteConfigUrl, "");
    EXPECT_EQ(r->adsSdkKey, "");
    EXPECT_EQ(r->adsFillRate, 0.9);
    EXPECT_EQ(r->adsLatencyMin, 0.5);
    EXPECT_EQ(r->adsLatencyMax, 2.0);
}

TEST_F(SettingsTest, EachLayerOverridesTheOneBefore) {
    struct Case {
        const char* name;
        std::string file;
        Vars env;
        Vars flags;
        std::string url;
        double fillRate;
    };
    const Case cases[] = {
        {"file only",
         R"({"remote_config_url": "http://file", "ads_fill_rate": 0.5})",
         {},
         {},
         "http://file",
         0.5},
        {"environment over file",
         R"({"remote_config_url": "http://file", "ads_fill_rate": 0.5})",
         {{"SAWFLING_REMOTE_CONFIG_URL", "https://env"}},
         {},
         "https://env",
         0.5},
        {"command line over both",
         R"({"remote_config_url": "http://file"})",
         {{"SAWFLING_REMOTE_CONFIG_URL", "https://env"}, {"SAWFLING_ADS_FILL_RATE", "0.25"}},
         {{"remote_config_url", "http://flag"}, {"ads_fill_rate", "1"}},
         "http://flag",
         1},
        {"an empty variable counts as unset",
         R"({"remote_config_url": "http://file"})",
         {{"SAWFLING_REMOTE_CONFIG_URL", ""}},
         {},
         "http://file",
         0.9},
        {"no file", "", {{"SAWFLING_ADS_FILL_RATE", "0"}}, {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = c.file.empty() ? dir.File("none.json") : SettingsFile(c.file);
        Result<Settings> r = LoadSettings(file, EnvOf(c.env), c.flags);
        ASSERT_TRUE(r) << r.ErrorMessage();
        EXPECT_EQ(r->remoteConfigUrl, c.url);
        EXPECT_EQ(r->adsFillRate, c.fillRate);
    }
}

TEST_F(SettingsTest, TheLatencyRangeIsCheckedOnceAllLayersAreIn) {
    std::string file = SettingsFile(R"({"ads_latency_min": 3})");
    Result<Settings> partial = LoadSettings(file, EnvOf({}));
    EXPECT_FALSE(partial);
    EXPECT_THAT(partial.ErrorMessage(), HasSubstr("ads_latency_min"));

    Result<Settings> fixed = LoadSettings(file, EnvOf({}), {{"ads_latency_max", "4"}});
    ASSERT_TRUE(fixed) << fixed.ErrorMessage();
    EXPECT_EQ(fixed->adsLatencyMin, 3);
    EXPECT_EQ(fixed->adsLatencyMax, 4);
}

TEST_F(SettingsTest, AMalformedFileIsOneLineNamingItAndIsLeftAlone) {
    const char* files[] = {
        "{\"remote_config_url\": \"http://x\",\n", // cut off
        "[1, 2]",                                  // not an object
        R"({"ads_fill_rate": "high"})",            // wrong type
        R"({"ads_fill_rate": 1.5})",               // out of range
        R"({"ads_latency_max": -1})",              // negative seconds
        R"({"ads_sdk_key": 42})",                  // a key must be text
        R"({"remote_config_url": "file:///etc/passwd"})",
        R"({"remote_config_ur": "http://typo"})", // unknown key
        R"({"ads_latency_max": 1e400})",          // too large for a double
        R"({"ads_latency_max": 61})",             // beyond the longest latency
        R"({"ads_latency_min": 1e39})",           // finite, but not as a float
    };
    for (const char* contents : files) {
        SCOPED_TRACE(contents);
        std::string file = SettingsFile(contents);
        Result<Settings> r = LoadSettings(file, EnvOf({}));
        EXPECT_FALSE(r);
        EXPECT_THAT(r.ErrorMessage(), HasSubstr(file));
        EXPECT_THAT(r.ErrorMessage(), Not(HasSubstr("\n")));
        EXPECT_EQ(ReadFile(file), contents);
    }
}

TEST_F(SettingsTest, BadValuesFromTheEnvironmentAndCommandLineNameTheirSource) {
    std::string none = dir.File("none.json");
    Result<Settings> env = LoadSettings(none, EnvOf({{"SAWFLING_ADS_LATENCY_MIN", "soon"}}));
    EXPECT_FALSE(env);
    EXPECT_THAT(env.ErrorMessage(), HasSubstr("SAWFLING_ADS_LATENCY_MIN"));
    EXPECT_THAT(env.ErrorMessage(), HasSubstr("soon"));

    Result<Settings> unknown = MergeSettings(Settings{}, {{"ads_fill", "1"}});
    EXPECT_FALSE(unknown);
    EXPECT_THAT(unknown.ErrorMessage(), HasSubstr("ads_fill"));
    Result<Settings> partial = MergeSettings(Settings{}, {{"ads_fill_rate", "0.5x"}});
    EXPECT_FALSE(partial) << "trailing text is not a number";
}

TEST_F(SettingsTest, TheNotificationsDebugFlagIsTrueOrFalseInEveryLayer) {
    EXPECT_FALSE(Settings{}.notificationsDebug);
    EXPECT_THAT(Settings{}.RedactedDescription(), HasSubstr("notifications_debug=false"));
    struct Case {
        const char* file;
        std::map<std::string, std::string> env;
        std::map<std::string, std::string> flags;
        std::optional<bool> debug; // none: refused
    };
    const Case cases[] = {
        {R"({"notifications_debug": true})", {}, {}, true},
        {R"({"notifications_debug": true})",
         {{"SAWFLING_NOTIFICATIONS_DEBUG", "false"}},
         {},
         false},
        {"{}",
         {{"SAWFLING_NOTIFICATIONS_DEBUG", "false"}},
         {{"notifications_debug", "true"}},
         true},
        {R"({"notifications_debug": 1})", {}, {}, std::nullopt},
        {"{}", {{"SAWFLING_NOTIFICATIONS_DEBUG", "yes"}}, {}, std::nullopt},
        {"{}", {}, {{"notifications_debug", "TRUE"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + ::testing::PrintToString(c.env) + " " +
                     ::testing::PrintToString(c.flags));
        Result<Settings> r = LoadSettings(SettingsFile(c.file), EnvOf(c.env), c.flags);
        ASSERT_EQ(r.IsValid(), c.debug.has_value()) << r.ErrorMessage();
        if (c.debug) {
            EXPECT_EQ(r->notificationsDebug, *c.debug);
        } else {
            EXPECT_THAT(r.ErrorMessage(), HasSubstr("must be true or false"));
        }
    }
}

TEST_F(SettingsTest, SecretsNeverReachTheDescriptionOrAnError) {
    std::string file = SettingsFile(R"({"ads_sdk_key": "ADS-SECRET-1",
        "attribution_api_key": "ATTRSECRET2ABCDEFGHIJKLMNOPQRSTU", "conversion_dev_key": "DEV-SECRET-3",
        "conversion_app_id": "app.id",
        "remote_config_url": "https://user:PASS-SECRET-4@config.example/values.json?token=TOK-5"})");
    Result<Settings> r = LoadSettings(file, EnvOf({}));
    ASSERT_TRUE(r) << r.ErrorMessage();
    EXPECT_EQ(r->adsSdkKey, "ADS-SECRET-1"); // kept for the service that needs it
    std::string d = r->RedactedDescription();
    for (const char* secret :
         {"ADS-SECRET-1", "ATTRSECRET2", "DEV-SECRET-3", "PASS-SECRET-4", "TOK-5", "user"})
        EXPECT_THAT(d, Not(HasSubstr(secret)));
    EXPECT_THAT(d, HasSubstr("ads_sdk_key=<set>"));
    EXPECT_THAT(d, HasSubstr("remote_config_url=https://config.example/values.json"));
    EXPECT_THAT(d, HasSubstr("conversion_app_id=app.id"));
    EXPECT_THAT(Settings{}.RedactedDescription(), HasSubstr("ads_sdk_key=<unset>"));

    // A fault next to a secret: the parser's own message would quote it.
    std::string broken = SettingsFile("{\"ads_sdk_key\": \"ADS-SECRET-1");
    Result<Settings> e = LoadSettings(broken, EnvOf({}));
    EXPECT_FALSE(e);
    EXPECT_THAT(e.ErrorMessage(), Not(HasSubstr("ADS-SECRET-1")));
    EXPECT_THAT(e.ErrorMessage(), HasSubstr("line 1"));
}

TEST_F(SettingsTest, AnUnreadableNumberOrAStrangeKeyIsNamedOnOneShortLine) {
    struct Case {
        std::string contents;
        std::string mentions;
    };
    const Case cases[] = {
        {R"({"ads_fill_rate": 0.5, "ads_latency_max": 1e400})", "ads_latency_max"},
        {R"({"ads_latency_max": -1e400})", "ads_latency_max"},
        {"{\"ab\\u0000cd\": 1}", "\"ab\\0cd\""},
        {"{\"a\\nb\": 1}", "\"a\\nb\""},
        {"{\"" + std::string(100000, 'k') + "\": 1}", std::string(40, 'k') + "...\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mentions);
        std::string file = SettingsFile(c.contents);
        Result<Settings> r = LoadSettings(file, EnvOf({}));
        EXPECT_FALSE(r);
        EXPECT_FALSE(CommandLineFault(r));
        EXPECT_THAT(r.ErrorMessage(), HasSubstr(file));
        EXPECT_THAT(r.ErrorMessage(), HasSubstr(c.mentions));
        EXPECT_THAT(r.ErrorMessage(), Not(HasSubstr("\n")));
        EXPECT_LT(r.ErrorMessage().size(), file.size() + 120);
    }
}

TEST_F(SettingsTest, TheCommandLinesFaultsAreTheCommandLinesWhateverTheFileHolds) {
    struct Case {
        const char* name;
        std::string file;
        std::map<std::string, std::string> flags;
        bool commandLine;
    };
    const Case cases[] = {
        {"a bad flag over a bad file", R"({"nonsense": 1})", {{"ads_fill_rate", "2"}}, true},
        {"an unknown flag", "{}", {{"ads_fill", "1"}}, true},
        {"a flag turning the range over",
         R"({"ads_latency_min": 3})",
         {{"ads_latency_max", "2"}},
         true},
        {"the file's own range", R"({"ads_latency_min": 3})", {{"ads_fill_rate", "1"}}, false},
        {"a bad file under a good flag", R"({"nonsense": 1})", {{"ads_fill_rate", "1"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result<Settings> r = LoadSettings(SettingsFile(c.file), EnvOf({}), c.flags);
        EXPECT_FALSE(r);
        EXPECT_EQ(CommandLineFault(r), c.commandLine) << r.ErrorMessage();
    }
    Result<Settings> env =
        LoadSettings(dir.File("none.json"), EnvOf({{"SAWFLING_ADS_FILL_RATE", "2"}}));
    EXPECT_FALSE(CommandLineFault(env)) << "the environment is not the command line";
}

TEST_F(SettingsTest, MeasurementAddressesKeysAndTheDebugFlag) {
    const std::string key = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    std::string file = SettingsFile(R"({"analytics_url": "https://collect.example/events",
        "attribution_url": "http://127.0.0.1:9/open", "attribution_api_key": ")" +
                                    key + R"(", "conversion_debug": true})");
    Result<Settings> r = LoadSettings(file,
                                      EnvOf({{"SAWFLING_CONVERSION_URL", "https://conv.example"},
                                             {"SAWFLING_CONVERSION_DEV_KEY", "dev-key.1"},
                                             {"SAWFLING_CONVERSION_APP_ID", "app.id"}}),
                                      {{"conversion_debug", "false"}});
    ASSERT_TRUE(r) << r.ErrorMessage();
    EXPECT_EQ(r->analyticsUrl, "https://collect.example/events");
    EXPECT_EQ(r->attributionUrl, "http://127.0.0.1:9/open");
    EXPECT_EQ(r->attributionApiKey, key);
    EXPECT_EQ(r->conversionUrl, "https://conv.example");
    EXPECT_FALSE(r->conversionDebug) << "the command line wins";
    EXPECT_THAT(r->RedactedDescription(), HasSubstr("conversion_debug=false"));
    EXPECT_THAT(r->RedactedDescription(), Not(HasSubstr(key)));
    EXPECT_TRUE(LoadSettings(file, EnvOf({}))->conversionDebug);
}

TEST_F(SettingsTest, BadMeasurementSettingsAreRefusedNamingTheSettingNotTheValue) {
    struct Case {
        Vars flags;
        std::string named;
        std::string hidden; // must not appear in the error
    };
    const Case cases[] = {
        {{{"attribution_api_key", "abcdefghijklmnopqrstuvwxyz012345"}},
         "attribution_api_key",
         "abcdefghijklmnop"},
        {{{"attribution_api_key", "SHORTKEY123"}}, "attribution_api_key", "SHORTKEY123"},
        {{{"conversion_dev_key", "DEV KEY\r\nX-Injected: 1"}}, "conversion_dev_key", "DEV KEY"},
        {{{"conversion_app_id", "app\nid"}}, "conversion_app_id", ""},
        {{{"analytics_url", "file:///etc/passwd"}}, "analytics_url", ""},
        {{{"attribution_url", "ftp://host/"}}, "attribution_url", ""},
        {{{"conversion_debug", "yes"}}, "conversion_debug", ""},
        {{{"attribution_url", "https://open.example"}}, "attribution_api_key", ""},
        {{{"conversion_url", "https://conv.example"}, {"conversion_dev_key", "DEV"}},
         "conversion_app_id",
         "DEV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        Result<Settings> r = LoadSettings(dir.File("none.json"), EnvOf({}), c.flags);
        EXPECT_FALSE(r);
        EXPECT_THAT(r.ErrorMessage(), HasSubstr(c.named));
        EXPECT_THAT(r.ErrorMessage(), Not(HasSubstr("\n")));
        if (!c.hidden.empty()) {
            EXPECT_THAT(r.ErrorMessage(), Not(HasSubstr(c.hidden)));
        }
    }
    // The same key from the file and the environment.
    std::string file = SettingsFile(R"({"attribution_api_key": "lowercase-key"})");
    Result<Settings> fromFile = LoadSettings(file, EnvOf({}));
    EXPECT_THAT(fromFile.ErrorMessage(), HasSubstr("attribution_api_key"));
    EXPECT_THAT(fromFile.ErrorMessage(), Not(HasSubstr("lowercase-key")));
    Result<Settings> fromEnv =
        LoadSettings(dir.File("none.json"), EnvOf({{"SAWFLING_ATTRIBUTION_API_KEY", "nope"}}));
    EXPECT_THAT(fromEnv.ErrorMessage(), HasSubstr("SAWFLING_ATTRIBUTION_API_KEY"));
    EXPECT_THAT(fromEnv.ErrorMessage(), Not(HasSubstr("nope")));
}
