/*
 * Spawns the store into a scene, installs a remote config service for the engine and steps frames
 * to see which waiting time ends up in force. With the scripted service a test steps once so that
 * the fetch starts, ends the fetch on another thread, and steps again so that the frame loop
 * applies the outcome. Info log lines and the activation count show which path an outcome took.
 * The last two tests fetch over HTTP from a loopback server instead, so they poll up to a limit
 * rather than count frames.
 */
#include "game/services/RemoteConfigDataStore.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"
#include "platform/remoteconfig/ScriptedRemoteConfig.h"
#include "tests/platform/remoteconfig/LoopbackServer.h"
#include "tests/support/SceneTest.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {
// The store's property name and the key of the service's values are the same text. The JSON bodies
// served further down spell it out again, so a rename has to reach them too.
constexpr const char* KEY = "InterstitialWaitingTime";

class RemoteConfigDataStoreTest : public SceneTest {
protected:
    RemoteConfigDataStore& SpawnStore() {
        SceneObject& o = Spawn("RemoteConfig",
                               [](SceneObject& obj) { obj.AddComponent<RemoteConfigDataStore>(); });
        return *o.GetComponent<RemoteConfigDataStore>();
    }
    // Looks the store up afresh on each call, so it also works after a scene change. The result is
    // dereferenced unchecked, so a store must be alive.
    float WaitingTime() {
        return RemoteConfigDataStore::Instance(engine.GetScene())->InterstitialWaitingTime.Value;
    }
    // Keeps the order of logging and leaves the other levels out, so tests can compare the whole
    // list exactly.
    std::vector<std::string> InfoLines() const {
        std::vector<std::string> lines;
        for (const LogEntry& e : log.Entries())
            if (e.level == LogLevel::Info) lines.push_back(e.message);
        return lines;
    }

    ScriptedRemoteConfig service;
    // Declared after the service, so it is destroyed first and the engine is never left with a
    // service that is already gone.
    RemoteConfigs::Scope installed{engine, service};
};
} // namespace

TEST_F(RemoteConfigDataStoreTest, FirstFrameSetsTheDefaultAppliesTheHeldValueAndFetchesOnce) {
    RemoteConfigDataStore& store = SpawnStore();
    EXPECT_EQ(store.InterstitialWaitingTime.PropertyName, KEY);
    EXPECT_EQ(store.InterstitialWaitingTime.Value, 30);
    service.SetActiveValue(KEY, 40); // held from an earlier run
    Step();
    // The default handed over is the 30 the store was created with, not the held 40, although both
    // are dealt with in the same frame.
    EXPECT_THAT(service.DefaultsSet(), ElementsAre(std::map<std::string, double>{{KEY, 30}}));
    EXPECT_THAT(service.FetchesStarted(), ElementsAre(0s));
    EXPECT_EQ(store.InterstitialWaitingTime.Value, 40);

    scene().RegisterScene("Next", [](Scene&) {});
    scene().LoadScene("Next");
    Step(2);
    ASSERT_NE(RemoteConfigDataStore::Instance(engine.GetScene()), nullptr)
        << "survives the scene change";
    EXPECT_EQ(WaitingTime(), 40);
    EXPECT_EQ(service.FetchesStarted().size(), 1u) << "no second fetch";
}

TEST_F(RemoteConfigDataStoreTest, TheFetchEndingOnAWorkerIsAppliedInTheNextFrame) {
    service.SetScript({.values = {{KEY, 45}}});
    SpawnStore();
    Step();
    // No frame runs between this call and the two checks after it, so a store that wrote from the
    // fetch's own thread would show 45 or a log line here.
    ASSERT_TRUE(service.EndFetchOnOtherThread());
    EXPECT_EQ(WaitingTime(), 30) << "nothing is written off the frame loop";
    EXPECT_TRUE(InfoLines().empty());
    Step();
    EXPECT_EQ(WaitingTime(), 45);
    EXPECT_THAT(InfoLines(),
                ElementsAre("Fetch completed successfully!", "Remote data loaded and ready."));
}

// Two independent inputs are crossed: the task's end picks the first log line, while the status
// picks the second and decides whether the values are activated. A faulted task with a success
// status therefore logs an error and still ends at 45, and a completed task whose status is
// pending stays at 30.
TEST_F(RemoteConfigDataStoreTest, TheTaskOutcomeIsLoggedAndTheStatusAloneDecides) {
    using S = LastFetchStatus;
    using R = FetchFailureReason;
    using T = TaskStatus;
    // Taken once and used both in the script and in the expected line, so the two texts agree
    // whenever the test runs.
    const auto throttledUntil = RemoteConfigClock::now() + 3600s;
    const std::string throttledLine =
        "Fetch throttled until " + RemoteConfigs::FormatTime(throttledUntil);
    // The lines are the full expected Info output in order, and the value is the one in force
    // afterwards, where 30 means the default was kept. A served 0 has to be applied like any other
    // number, not read as a missing value.
    struct Case {
        const char* name;
        ScriptedRemoteConfig::FetchScript script;
        std::vector<std::string> lines;
        float value;
    };
    const Case cases[] = {
        {"success",
         {.taskEnd = T::RanToCompletion, .status = S::Success, .values = {{KEY, 45}}},
         {"Fetch completed successfully!", "Remote data loaded and ready."},
         45},
        {"faulted task, success status",
         {.taskEnd = T::Faulted, .status = S::Success, .values = {{KEY, 45}}},
         {"Fetch encountered an error.", "Remote data loaded and ready."},
         45},
        {"remote zero",
         {.status = S::Success, .values = {{KEY, 0}}},
         {"Fetch completed successfully!", "Remote data loaded and ready."},
         0},
        {"cancelled, error",
         {.taskEnd = T::Canceled, .status = S::Failure, .reason = R::Error},
         {"Fetch canceled.", "Fetch failed for unknown reason"},
         30},
        {"throttled",
         {.taskEnd = T::Faulted,
          .status = S::Failure,
          .reason = R::Throttled,
          .throttledUntil = throttledUntil},
         {"Fetch encountered an error.", throttledLine},
         30},
        {"failure without a reason",
         {.taskEnd = T::Faulted, .status = S::Failure, .reason = R::None},
         {"Fetch encountered an error."},
         30},
        {"still pending",
         {.taskEnd = T::RanToCompletion, .status = S::Pending, .values = {{KEY, 45}}},
         {"Fetch completed successfully!", "Latest Fetch call still pending."},
         30},
        {"no fetch status",
         {.taskEnd = T::RanToCompletion, .status = S::NoFetchYet},
         {"Fetch completed successfully!"},
         30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRemoteConfig own; // a run of its own: the store fetches once per run
        // Takes the place of the fixture's service for this pass only, and leaves before `own`
        // does.
        RemoteConfigs::Scope scope(engine, own);
        own.SetScript(c.script);
        RemoteConfigDataStore& store = SpawnStore();
        Step();
        // Drops what the first frame logged, so only the lines from the end of the fetch are
        // compared.
        log.Clear();
        ASSERT_TRUE(own.EndFetchOnOtherThread());
        // One frame is enough to apply the outcome; the extra ones would expose a store that
        // handled it twice, through repeated lines or a second activation.
        Step(3);
        EXPECT_THAT(InfoLines(), ElementsAreArray(c.lines));
        EXPECT_EQ(store.InterstitialWaitingTime.Value, c.value);
        EXPECT_EQ(own.Activations(), c.script.status == S::Success ? 1 : 0);
        EXPECT_EQ(own.FetchesStarted().size(), 1u);
        // The store goes while its service still exists, and the next case starts without an older
        // store in the scene.
        scene().Destroy(store.GetObject());
        Step();
    }
}

TEST_F(RemoteConfigDataStoreTest, AFetchEndingAfterTheStoreIsGoneReachesNobody) {
    service.SetScript({.values = {{KEY, 45}}});
    RemoteConfigDataStore& store = SpawnStore();
    Step();
    scene().Destroy(store.GetObject());
    Step();
    log.Clear();
    // The service still has a fetch to end although the store is gone, so the 45 must be neither
    // activated nor logged.
    ASSERT_TRUE(service.EndFetchOnOtherThread());
    Step(2);
    EXPECT_TRUE(InfoLines().empty());
    EXPECT_EQ(service.Activations(), 0);
}

// The program's own service end to end: HTTP on a worker thread, the frame loop applying it.
TEST_F(RemoteConfigDataStoreTest, ALocalServiceFetchBringsTheServedValue) {
    // Declared before the client, so it is destroyed after it.
    LoopbackServer server;
    server.Routes().Get("/config", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"InterstitialWaitingTime\": 45}", "application/json");
    });
    server.Start();
    LocalRemoteConfig local({.url = server.Url("/config")});
    RemoteConfigs::Scope scope(engine, local);
    SpawnStore();
    Step();
    EXPECT_EQ(WaitingTime(), 30);
    // Waits at least 5 s in all (1000 passes of 5 ms) before giving up; the check after the loop
    // then fails instead of the test hanging.
    for (int i = 0; i < 1000 && WaitingTime() != 45; ++i) {
        std::this_thread::sleep_for(5ms);
        Step();
    }
    EXPECT_EQ(WaitingTime(), 45);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Remote data loaded and ready."));
}

// A served waiting time the game cannot use: the failure path, and the default stays in force.
TEST_F(RemoteConfigDataStoreTest, AServedWaitingTimeOutsideADayIsAFailedFetch) {
    LoopbackServer server;
    server.Routes().Get("/config", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"InterstitialWaitingTime\": -5}", "application/json");
    });
    server.Start();
    // The store's own ranges are passed in here, which makes the service turn the served -5 down;
    // the previous test passes none.
    LocalRemoteConfig local(
        {.url = server.Url("/config"), .ranges = RemoteConfigDataStore::AcceptedRanges()});
    RemoteConfigs::Scope scope(engine, local);
    SpawnStore();
    Step();
    // The worker logs the failure itself; the log is read only once it has (the status is set
    // with it, under the service's lock).
    for (int i = 0; i < 1000 && local.GetLastFetchStatus() != LastFetchStatus::Failure; ++i)
        std::this_thread::sleep_for(5ms);
    // The wait above steps no frame, so the store can only react to the failure from here on.
    for (int i = 0; i < 1000 && !log.Contains(LogLevel::Info, "Fetch failed for unknown reason");
         ++i) {
        std::this_thread::sleep_for(1ms);
        Step();
    }
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Fetch encountered an error."));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Fetch failed for unknown reason"));
    EXPECT_FALSE(log.Contains(LogLevel::Info, "Remote data loaded and ready."));
    EXPECT_EQ(WaitingTime(), 30);
}
