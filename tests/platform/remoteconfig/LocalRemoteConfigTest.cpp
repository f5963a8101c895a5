/*
 * Runs a LocalRemoteConfig against a real HTTP server on the loopback address and checks what its
 * callers see: task status, last fetch status and failure reason, throttle end and values. Each
 * route stands for one kind of answer, and the fixture registers them before the server starts. A
 * fetched value has to pass two gates, the fetch and then ActivateFetched, so the tests set a
 * default of 30 and serve 45 to tell which one is in force. Handlers run on the server's threads,
 * which is why the state they share with a test is atomic.
 */
#include "platform/remoteconfig/LocalRemoteConfig.h"
#include "tests/platform/remoteconfig/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {
constexpr const char* KEY = "InterstitialWaitingTime";
// The tests expect 65536 bytes to be accepted and 65537 refused, so this has to agree with the
// service's own limit on a document.
constexpr size_t LIMIT = 64 * 1024;

// A JSON object with the key at 45, padded with spaces to exactly `size` bytes.
std::string PaddedDocument(size_t size) {
    // The bare document is 31 bytes, so a size of 65536 puts 65505 spaces right after the opening
    // brace, where JSON allows them. A size below 31 would wrap the unsigned subtraction.
    std::string doc = "{\"InterstitialWaitingTime\": 45}";
    doc.insert(1, size - doc.size(), ' ');
    return doc;
}

class LocalRemoteConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& r = server.Routes();
        // The handler takes its own copy of the body, because it runs long after this helper's
        // parameter is gone.
        auto json = [&r](const std::string& path, std::string body) {
            r.Get(path, [body](const httplib::Request&, httplib::Response& res) {
                res.set_content(body, "application/json");
            });
        };
        json("/config", "{\"InterstitialWaitingTime\": 45}");
        // The closing brace is left out on purpose, so this is a truncated document.
        json("/garbage", "{\"InterstitialWaitingTime\": 45");
        json("/infinite", "{\"InterstitialWaitingTime\": 1e999}");
        json("/text", "{\"InterstitialWaitingTime\": \"45\"}");
        json("/array", "[45]");
        json("/negative", "{\"InterstitialWaitingTime\": -5}");
        // 1e300 still fits a double, unlike the 1e999 above, so only a range can refuse it.
        json("/huge", "{\"InterstitialWaitingTime\": 1e300}");
        json("/at-limit", PaddedDocument(LIMIT));
        json("/over-limit", PaddedDocument(LIMIT + 1));
        // 45, then a 500, garbage or a non-finite value as the test switches it.
        r.Get("/flaky", [this](const httplib::Request&, httplib::Response& res) {
            // The mode is read anew on each request, so a test can change the answer between two
            // fetches of one service.
            switch (flakyMode.load()) {
            case 0: res.set_content("{\"InterstitialWaitingTime\": 45}", "application/json"); break;
            case 1: res.status = 500; break;
            case 2: res.set_content("<html>", "text/html"); break;
            default: res.set_content("{\"InterstitialWaitingTime\": -1e400}", "application/json");
            }
        });
        r.Get("/error", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        r.Get("/busy", [](const httplib::Request&, httplib::Response& res) {
            res.status = 429;
            res.set_header("Retry-After", "120");
        });
        r.Get("/busy-forever", [](const httplib::Request&, httplib::Response& res) {
            res.status = 429;
            res.set_header("Retry-After", "99999999999999");
        });
        r.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // The stall outlasts the 300 ms timeout of the test that expects one, and it ends
            // early when the server stops, so teardown need not sit out the five seconds.
            server.Stall(5s);
            res.set_content("{\"InterstitialWaitingTime\": 45}", "application/json");
        });
        r.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        // Streams without a length, so only the running count can stop it.
        r.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json",
                                             [this](size_t, httplib::DataSink& sink) {
                                                 static const std::string chunk(16 * 1024, ' ');
                                                 // A client that never hangs up still gets an end
                                                 // after 64 MiB, which is 4096 chunks of 16 KiB, so a
                                                 // missing limit shows as a failed check and not as a
                                                 // hang.
                                                 if (streamed >= 64 * 1024 * 1024) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 // Counted before the write, so a chunk the client
                                                 // refuses is included too.
                                                 streamed += chunk.size();
                                                 return sink.write(chunk.data(), chunk.size());
                                             });
        });
        server.Start();
    }

    std::unique_ptr<LocalRemoteConfig> Service(const std::string& path,
                                               std::chrono::milliseconds timeout = 10s) {
        // The service lives on the heap so that a test can destroy it at a chosen moment, even in
        // the middle of a transfer.
        auto service = std::make_unique<LocalRemoteConfig>(LocalRemoteConfigSetup{
            .url = path.empty() ? std::string() : server.Url(path), .timeout = timeout});
        service->SetDefaults({{KEY, 30}});
        return service;
    }

    // With the default expiration of zero an earlier success cannot answer from the cache. A wait
    // that runs out marks the test failed but still returns the task, so the caller's own checks
    // run as well.
    static FetchTask FetchAndWait(RemoteConfigService& service,
                                  std::chrono::seconds cacheExpiration = 0s) {
        FetchTask task = service.FetchAsync(cacheExpiration);
        EXPECT_TRUE(task.Wait(10s));
        return task;
    }

    LoopbackServer server;
    std::atomic<size_t> streamed{0};
    std::atomic<int> flakyMode{0};
};
} // namespace

// Follows one value through its stages: 30 before the fetch, still 30 after it succeeds, 45 once
// activated. ActivateFetched returns true just for the call that puts new values in force, so it
// is false both before the fetch and the second time.
TEST_F(LocalRemoteConfigTest, DefaultsUntilAFetchedDocumentIsActivated) {
    auto service = Service("/config");
    EXPECT_EQ(service->GetValue(KEY), 30);
    EXPECT_EQ(service->GetValue("Unknown"), 0);
    EXPECT_EQ(service->GetLastFetchStatus(), LastFetchStatus::NoFetchYet);
    EXPECT_FALSE(service->ActivateFetched());

    FetchTask task = FetchAndWait(*service);
    EXPECT_EQ(task.Status(), TaskStatus::RanToCompletion);
    EXPECT_EQ(service->GetLastFetchStatus(), LastFetchStatus::Success);
    EXPECT_EQ(service->GetLastFetchFailureReason(), FetchFailureReason::None);
    EXPECT_EQ(service->GetValue(KEY), 30) << "fetched values wait for activation";
    EXPECT_TRUE(service->ActivateFetched());
    EXPECT_EQ(service->GetValue(KEY), 45);
    EXPECT_FALSE(service->ActivateFetched()) << "nothing new to activate";
}

TEST_F(LocalRemoteConfigTest, TheDocumentMayFillTheLimitExactly) {
    auto service = Service("/at-limit");
    EXPECT_EQ(FetchAndWait(*service).Status(), TaskStatus::RanToCompletion);
    ASSERT_TRUE(service->ActivateFetched());
    EXPECT_EQ(service->GetValue(KEY), 45);
}

TEST_F(LocalRemoteConfigTest, EveryKindOfFailedFetchFailsAsAnErrorAndKeepsTheDefault) {
    struct Case {
        const char* name;
        std::string url; // a path on the server, or a whole address
        std::chrono::milliseconds timeout = 10s;
    };
    // Entries without a timeout of their own get 10 seconds. The last three never reach the
    // server, as they hold no HTTP address.
    const Case cases[] = {
        {"HTTP error", "/error"},
        {"garbage JSON", "/garbage"},
        {"non-finite number", "/infinite"},
        {"number as text", "/text"},
        {"not an object", "/array"},
        {"one byte over the limit", "/over-limit"},
        {"endless body", "/endless"},
        {"timeout", "/slow", 300ms},
        {"redirect to a file", "/to-file"},
        {"no address", ""},
        {"file address", "file:///etc/hostname"},
        {"other protocol", "ftp://127.0.0.1/config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty check comes first, so the first character is read only when there is one. A
        // leading slash means a route on the server; whole addresses pass through unchanged.
        std::string url = c.url.empty() || c.url[0] != '/' ? c.url : server.Url(c.url);
        // A new service for each case, so no status, throttle or value carries over from the one
        // before.
        LocalRemoteConfig service({.url = url, .timeout = c.timeout});
        service.SetDefaults({{KEY, 30}});
        FetchTask task = FetchAndWait(service);
        EXPECT_EQ(task.Status(), TaskStatus::Faulted);
        EXPECT_FALSE(task.Error().empty());
        EXPECT_EQ(service.GetLastFetchStatus(), LastFetchStatus::Failure);
        EXPECT_EQ(service.GetLastFetchFailureReason(), FetchFailureReason::Error);
        EXPECT_FALSE(service.ActivateFetched());
        EXPECT_EQ(service.GetValue(KEY), 30);
    }
    // The endless body was cut off near the limit, not read to its end.
    EXPECT_LT(streamed.load(), size_t(8 * 1024 * 1024));
}

TEST_F(LocalRemoteConfigTest, FailuresAfterASuccessKeepTheActivatedValue) {
    auto service = Service("/flaky");
    FetchAndWait(*service);
    ASSERT_TRUE(service->ActivateFetched());
    // Mode 0 gave the 45 activated above. The modes here answer with a 500, with HTML and with a
    // number too large for a double, and none of them may leave anything to activate.
    for (int mode : {1, 2, 3}) {
        flakyMode = mode;
        EXPECT_EQ(FetchAndWait(*service).Status(), TaskStatus::Faulted) << "mode " << mode;
        EXPECT_FALSE(service->ActivateFetched());
        EXPECT_EQ(service->GetValue(KEY), 45) << "mode " << mode;
    }
}

TEST_F(LocalRemoteConfigTest, A429ThrottlesForItsRetryAfterWithoutAskingTheServerAgain) {
    auto service = Service("/busy");
    // Taken before the fetch, so the lower bound holds however long the request takes; the upper
    // bound reads the clock afterwards. Each side allows one second around the 120 of the header.
    auto before = RemoteConfigClock::now();
    FetchTask task = FetchAndWait(*service);
    EXPECT_EQ(task.Status(), TaskStatus::Faulted);
    EXPECT_EQ(service->GetLastFetchStatus(), LastFetchStatus::Failure);
    EXPECT_EQ(service->GetLastFetchFailureReason(), FetchFailureReason::Throttled);
    auto until = service->GetThrottledEndTime();
    EXPECT_GE(until, before + 119s);
    EXPECT_LE(until, RemoteConfigClock::now() + 121s);
    EXPECT_EQ(server.Requests(), 1);

    // The throttle has about two minutes left, so this fetch must fail with the same reason while
    // the server's count stays at 1.
    task = FetchAndWait(*service);
    EXPECT_EQ(task.Status(), TaskStatus::Faulted);
    EXPECT_EQ(service->GetLastFetchFailureReason(), FetchFailureReason::Throttled);
    EXPECT_EQ(server.Requests(), 1) << "a throttled fetch stays off the network";
    EXPECT_EQ(service->GetValue(KEY), 30);
}

TEST_F(LocalRemoteConfigTest, AHugeRetryAfterIsCutToTheLongestThrottle) {
    // The header asks for about 1e14 seconds. Counted in nanoseconds that is 1e23, past the 9.2e18
    // a signed 64-bit number holds, so the cut has to come before such a conversion.
    LocalRemoteConfig service({.url = server.Url("/busy-forever"), .longestThrottle = 3600s});
    FetchAndWait(service);
    EXPECT_EQ(service.GetLastFetchFailureReason(), FetchFailureReason::Throttled);
    EXPECT_LE(service.GetThrottledEndTime(), RemoteConfigClock::now() + 3601s);
    // The lower bound shows that the throttle was shortened to the hour and not dropped.
    EXPECT_GT(service.GetThrottledEndTime(), RemoteConfigClock::now() + 3500s);
}

TEST_F(LocalRemoteConfigTest, AYoungEnoughSuccessAnswersFromTheCacheAndZeroAlwaysFetches) {
    auto service = Service("/config");
    FetchAndWait(*service);
    EXPECT_EQ(server.Requests(), 1);
    // The success is moments old, well within 3600 seconds, so the task completes while the
    // request count stays at 1. The zero expiration below raises it to 2.
    EXPECT_EQ(FetchAndWait(*service, 3600s).Status(), TaskStatus::RanToCompletion);
    EXPECT_EQ(server.Requests(), 1);
    FetchAndWait(*service, 0s);
    EXPECT_EQ(server.Requests(), 2);
}

TEST_F(LocalRemoteConfigTest, ClosingMidTransferCancelsTheTaskAndRunsItsContinuation) {
    auto service = Service("/slow");
    FetchTask task = service->FetchAsync(0s);
    std::atomic<bool> continued{false};
    task.ContinueWith([&](const FetchTask&) { continued = true; });
    while (server.Requests() == 0) std::this_thread::sleep_for(1ms);
    // The server counts a request before its route runs, so by now the transfer is under way.
    // Destroying the service has to settle the task and run the continuation before it returns,
    // since the checks below do not wait.
    service.reset();
    EXPECT_EQ(task.Status(), TaskStatus::Canceled);
    EXPECT_TRUE(continued);
}

TEST_F(LocalRemoteConfigTest, AValueOutsideItsRangeFailsTheFetchAndTheValueStays) {
    for (const char* path : {"/negative", "/huge"}) {
        SCOPED_TRACE(path);
        // Both ends of the range belong to the service under test, not to the route: the same
        // documents are well-formed JSON with finite numbers, so the refusal comes from the range
        // alone.
        LocalRemoteConfig service({.url = server.Url(path), .ranges = {{KEY, {0, 86400}}}});
        service.SetDefaults({{KEY, 30}});
        FetchTask task = FetchAndWait(service);
        EXPECT_EQ(task.Status(), TaskStatus::Faulted);
        EXPECT_NE(task.Error().find("is not from 0 to 86400"), std::string::npos) << task.Error();
        EXPECT_EQ(service.GetLastFetchStatus(), LastFetchStatus::Failure);
        EXPECT_EQ(service.GetLastFetchFailureReason(), FetchFailureReason::Error);
        EXPECT_FALSE(service.ActivateFetched());
        EXPECT_EQ(service.GetValue(KEY), 30);
    }
}
