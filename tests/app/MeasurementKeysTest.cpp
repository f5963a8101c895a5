// The measurement services through the executable, against a real HTTP server on 127.0.0.1:
// keys given by the settings file, the environment or the command line reach their services
// in request headers and nowhere else: not stdout, stderr, the log file, the analytics outbox
// or any request's address.
#include "tests/platform/remoteconfig/LoopbackServer.h"
#include "tests/support/RunProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {
// Runs the real executable for one bot play against a local HTTP server, then searches what the
// run left behind for the keys it was given. The fixture's routes collect uploaded bodies, request
// targets and key headers under one mutex. Each fixture test places three keys by a different way
// in and hands the same values to the shared play-and-check method, which wants them absent from
// the outputs and two of them present in the collected headers. The last test stands apart from
// the fixture and checks that a malformed key ends start-up.
struct Keys {
    std::string attribution; // 32 capital letters and digits
    std::string dev;
    std::string ads;
};

class MeasurementKeysTest : public ::testing::Test {
protected:
    // Routes are registered before the server starts. Pointing XDG_CONFIG_HOME at the temporary
    // folder keeps the settings of whoever runs the test out of the play.
    void SetUp() override {
        auto& r = server.Routes();
        r.Post("/collect", [this](const httplib::Request& req, httplib::Response&) {
            // Note takes the mutex itself and releases it on return. It has to come before the
            // lock below, since std::mutex is not recursive and calling it with the lock held
            // would deadlock.
            Note(req);
            std::lock_guard lock(mutex);
            uploads += req.body;
        });
        r.Post("/open", [this](const httplib::Request& req, httplib::Response&) {
            Note(req);
            std::lock_guard lock(mutex);
            apiKeys.push_back(req.get_header_value("X-Api-Key"));
        });
        r.Get("/conversion", [this](const httplib::Request& req, httplib::Response& res) {
            Note(req);
            std::lock_guard lock(mutex);
            devKeys.push_back(req.get_header_value("X-Dev-Key"));
            res.set_content(R"({"campaign":"winter"})", "application/json");
        });
        server.Start();
        ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        // The settings-file test writes into this folder, so it must exist before the test body
        // runs.
        std::filesystem::create_directories(dir.File("config/sawfling"));
    }
    // The environment belongs to the whole test process, so keys left set would reach later tests.
    // This runs even after a failed assertion, and unsetting a name that was not set does no harm.
    void TearDown() override {
        for (const char* name : {"XDG_CONFIG_HOME", "SAWFLING_ATTRIBUTION_API_KEY",
                                 "SAWFLING_CONVERSION_DEV_KEY", "SAWFLING_ADS_SDK_KEY"})
            ::unsetenv(name);
    }
    void Note(const httplib::Request& req) {
        std::lock_guard lock(mutex);
        // The target is the path with its query string, so a key passed as a query parameter would
        // be found too.
        targets.push_back(req.target);
    }

    // One bot play with every service's address set and the keys from `extra` flags, the
    // environment or the file, as the caller arranged; checks that no key got out.
    void PlayAndCheck(const Keys& keys, std::vector<std::string> extra) {
        const std::string data = dir.File("data"), logFile = dir.File("log.txt");
        std::vector<std::string> args{"--headless",
                                      "--autoplay",
                                      "1",
                                      "--data-dir",
                                      data,
                                      "--log-file",
                                      logFile,
                                      "--setting",
                                      "analytics_url=" + server.Url("/collect"),
                                      "--setting",
                                      "attribution_url=" + server.Url("/open"),
                                      "--setting",
                                      "conversion_url=" + server.Url("/conversion"),
                                      "--setting",
                                      "conversion_app_id=app.7",
                                      "--setting",
                                      "conversion_debug=true"};
        // Extra flags go after the service settings; the list is empty when the keys come from the
        // file or the environment.
        args.insert(args.end(), extra.begin(), extra.end());
        ProcessResult r = RunProcess(SAWFLING_EXE, args);
        ASSERT_EQ(r.exitCode, 0) << r.err;

        std::string outbox = ReadFile(data + "/analytics.sqlite3");
        // In SQLite's write-ahead mode, committed rows can sit in the -wal file until a
        // checkpoint, so searching the main file alone could miss them.
        if (std::filesystem::exists(data + "/analytics.sqlite3-wal"))
            outbox += ReadFile(data + "/analytics.sqlite3-wal");
        const std::string log = ReadFile(logFile);
        // This also shows that the log was written, without which finding no key in it would prove
        // nothing.
        ASSERT_THAT(log, HasSubstr("Attribution: app open reported (1)"));
        std::lock_guard lock(mutex);
        // The play's event is in the outbox still, or was uploaded (and removed) already.
        ASSERT_TRUE(outbox.find("post_score") != std::string::npos ||
                    uploads.find("post_score") != std::string::npos);
        for (const std::string& key : {keys.attribution, keys.dev, keys.ads}) {
            SCOPED_TRACE(key);
            EXPECT_THAT(r.out, Not(HasSubstr(key)));
            EXPECT_THAT(r.err, Not(HasSubstr(key)));
            EXPECT_THAT(log, Not(HasSubstr(key)));
            // A plain find keeps a failure from printing the whole binary database, as a matcher
            // would.
            EXPECT_TRUE(outbox.find(key) == std::string::npos) << "in the outbox";
            EXPECT_THAT(uploads, Not(HasSubstr(key)));
            for (const std::string& target : targets) EXPECT_THAT(target, Not(HasSubstr(key)));
        }
        // They did reach their services, in the headers.
        EXPECT_THAT(apiKeys, ::testing::Contains(keys.attribution));
        // The ads key has no route here, so it is checked for absence alone.
        EXPECT_THAT(devKeys, ::testing::Contains(keys.dev));
    }

    TempDir dir;
    LoopbackServer server;
    std::mutex mutex;
    std::vector<std::string> targets, apiKeys, devKeys;
    std::string uploads;
};
} // namespace

TEST_F(MeasurementKeysTest, KeysFromTheSettingsFileStayInTheirHeaders) {
    Keys keys{"FILEKEY0ATTRIBUTION0000000000001", "file-dev-SECRET-1", "file-ads-SECRET-1"};
    // The keys are pasted into the JSON unescaped, so they must hold no quotes or backslashes.
    WriteFile(dir.File("config/sawfling/settings.json"),
              R"({"attribution_api_key": ")" + keys.attribution + R"(", "conversion_dev_key": ")" +
                  keys.dev + R"(", "ads_sdk_key": ")" + keys.ads + R"("})");
    PlayAndCheck(keys, {});
}

TEST_F(MeasurementKeysTest, KeysFromTheEnvironmentStayInTheirHeaders) {
    Keys keys{"ENVKEY00ATTRIBUTION0000000000002", "env-dev-SECRET-2", "env-ads-SECRET-2"};
    ::setenv("SAWFLING_ATTRIBUTION_API_KEY", keys.attribution.c_str(), 1);
    ::setenv("SAWFLING_CONVERSION_DEV_KEY", keys.dev.c_str(), 1);
    ::setenv("SAWFLING_ADS_SDK_KEY", keys.ads.c_str(), 1);
    PlayAndCheck(keys, {});
}

TEST_F(MeasurementKeysTest, KeysFromTheCommandLineStayInTheirHeaders) {
    Keys keys{"FLAGKEY0ATTRIBUTION0000000000003", "flag-dev-SECRET-3", "flag-ads-SECRET-3"};
    PlayAndCheck(keys, {"--setting", "attribution_api_key=" + keys.attribution, "--setting",
                        "conversion_dev_key=" + keys.dev, "--setting", "ads_sdk_key=" + keys.ads});
}

TEST(MeasurementKeys, AnApiKeyOfAnotherFormStopsStartUpNamingTheSettingOnly) {
    TempDir dir;
    ProcessResult r =
        RunProcess(SAWFLING_EXE, {"--headless", "--frames", "1", "--data-dir", dir.Path(),
                                  "--setting", "attribution_api_key=lower-case-SECRET"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, HasSubstr("attribution_api_key"));
    // The refusal has to name the setting without echoing its value, because stderr may be kept.
    EXPECT_THAT(r.err, Not(HasSubstr("lower-case-SECRET")));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}
