// The remote configuration's values kept in the preference store: a run after a successful
// fetch starts with the fetched value in force, and a damaged kept value is left out.
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"
#include "tests/platform/remoteconfig/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
// The same name as in the JSON texts below; the default of 30 differs from the 45 there, so a
// value shows where it came from.
constexpr const char* KEY = "InterstitialWaitingTime";
} // namespace

TEST(RemoteConfigKeptValues, TheNextRunStartsWithTheValueFetchedBefore) {
    LoopbackServer server;
    server.Routes().Get("/config", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"InterstitialWaitingTime": 45})", "application/json");
    });
    server.Start();
    TempDir dir;
    {
        // The inner scope ends the first run: the service goes first, then the store it points to,
        // and only then is the file opened again.
        PrefsOpenResult store = SqlitePrefsStore::Open(dir.File("prefs.sqlite3"));
        ASSERT_TRUE(store) << store.ErrorMessage();
        LocalRemoteConfig service({.url = server.Url("/config"), .keptIn = store.Get().get()});
        service.SetDefaults({{KEY, 30}});
        EXPECT_EQ(service.GetValue(KEY), 30) << "a first run has nothing kept";
        ASSERT_TRUE(service.FetchAsync(0s).Wait(10s));
        EXPECT_FALSE(store.Get()->HasKey(LocalRemoteConfig::KEPT_VALUES_KEY))
            << "fetched values are kept once activated, not before";
        // This is the step that writes the fetched 45 to the store for the next run.
        ASSERT_TRUE(service.ActivateFetched());
    }
    PrefsOpenResult store = SqlitePrefsStore::Open(dir.File("prefs.sqlite3"));
    ASSERT_TRUE(store) << store.ErrorMessage();
    LocalRemoteConfig service({.keptIn = store.Get().get()}); // no address: every fetch fails
    // Setting the default after the kept value was loaded must not cover it: 45 stays in force
    // over 30.
    service.SetDefaults({{KEY, 30}});
    EXPECT_EQ(service.GetValue(KEY), 45);
    // The result is ignored, because the fetch is meant to fail here.
    service.FetchAsync(0s).Wait(10s);
    EXPECT_EQ(service.GetValue(KEY), 45) << "a failed fetch keeps it";
}

TEST(RemoteConfigKeptValues, AKeptValueThatIsNotAFiniteNumberIsLeftOutWithAWarning) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*keep)(PrefsStore&);
        double other; // the kept value of "Other", 0 when it is not kept
    };
    const std::string_view key = LocalRemoteConfig::KEPT_VALUES_KEY;
    const Case cases[] = {
        {"not JSON", [](PrefsStore& s) { s.SetString(LocalRemoteConfig::KEPT_VALUES_KEY, "{4"); },
         0},
        {"not an object",
         [](PrefsStore& s) { s.SetString(LocalRemoteConfig::KEPT_VALUES_KEY, "[45]"); }, 0},
        {"a float entry", [](PrefsStore& s) { s.SetFloat(LocalRemoteConfig::KEPT_VALUES_KEY, 45); },
         0},
        {"text",
         [](PrefsStore& s) {
             // The text is valid JSON, so only the bad entry is dropped: "45" in quotes is no
             // number, while `Other` keeps its 5.
             s.SetString(LocalRemoteConfig::KEPT_VALUES_KEY,
                         R"({"InterstitialWaitingTime": "45", "Other": 5})");
         },
         5},
        {"infinite",
         [](PrefsStore& s) {
             // 1e999 is beyond the range of a double, so here `Other` is lost together with the
             // bad entry.
             s.SetString(LocalRemoteConfig::KEPT_VALUES_KEY,
                         R"({"InterstitialWaitingTime": 1e999, "Other": 5})");
         },
         0}, // the parser refuses the whole text
        {"null",
         [](PrefsStore& s) {
             s.SetString(LocalRemoteConfig::KEPT_VALUES_KEY,
                         R"({"InterstitialWaitingTime": null})");
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new log and a new store for each case, so the warning counted below belongs to this
        // case alone.
        CaptureLog log;
        MemoryPrefsStore store;
        c.keep(store);
        LocalRemoteConfig service({.keptIn = &store});
        service.SetDefaults({{KEY, 30}});
        // With the damaged value left out, the default of 30 applies.
        EXPECT_EQ(service.GetValue(KEY), 30);
        // `Other` has no default, so it reads 0 wherever it was not kept; only the "text" case
        // gives 5.
        EXPECT_EQ(service.GetValue("Other"), c.other);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(store.HasKey(key)) << "left for the next activation to replace";
    }
}
