// The analytics outbox against a real HTTP server on 127.0.0.1: batches in order, a failed
// upload keeping its events with growing waits between tries, and a kill between logging and
// sending losing nothing.
#include "platform/analytics/LocalAnalytics.h"
#include "engine/core/Log.h"
#include "tests/platform/remoteconfig/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::json;

namespace {
using Clock = std::chrono::steady_clock;

// Asks `done` on the calling thread every 5 ms until the limit, then once more, so a condition
// that came true during the last sleep still counts. A timeout gives false, which the callers turn
// into a failed assertion.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    for (auto end = Clock::now() + limit; Clock::now() < end;) {
        if (done()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

// The order and the types matter: the first test compares the parameters as an ordered JSON array
// with "double" and "int64" in it, and the kill test reads `parameters[0]` as the score.
std::vector<AnalyticsParameter> Score(double distance, int64_t playTimes) {
    return {{"score", distance}, {"play_times", playTimes}};
}

class LocalAnalyticsTest : public ::testing::Test {
protected:
    // Started by each test, so a test can fork before any thread runs.
    void StartServer() {
        server.Routes().Post("/collect",
                             [this](const httplib::Request& req, httplib::Response& res) {
                                 // The handler runs on a server thread while the test reads the
                                 // same lists, hence the lock. Each request adds one entry to all
                                 // three lists, so one index means the same request in each.
                                 std::lock_guard lock(mutex);
                                 times.push_back(Clock::now());
                                 // With exceptions turned off, a malformed body is stored as a
                                 // discarded value instead of throwing inside the handler.
                                 bodies.push_back(Json::parse(req.body, nullptr, false));
                                 contentTypes.push_back(req.get_header_value("Content-Type"));
                                 // Read anew for each request, so a test can turn the 500s into
                                 // 200s while the server runs. The body is recorded either way, so
                                 // failed tries show up in `Batches()` too.
                                 res.status = failing ? 500 : 200;
                             });
        server.Start();
    }
    std::unique_ptr<Outbox> OpenOutbox() {
        // The path is the same for the whole test, so an outbox opened later finds the events an
        // earlier one left in the file.
        OutboxOpenResult opened = Outbox::Open(dir.File("analytics.sqlite3"), 100);
        EXPECT_TRUE(opened) << opened.error;
        return std::move(opened.outbox);
    }
    std::unique_ptr<LocalAnalytics> Service(LocalAnalyticsSetup setup = {}) {
        return std::make_unique<LocalAnalytics>(OpenOutbox(), std::move(setup));
    }
    std::vector<Json> Bodies() {
        // Hands out a copy made under the lock, so a test can walk the bodies while later requests
        // are still being added.
        std::lock_guard lock(mutex);
        return bodies;
    }
    // The ids in each request, in order.
    std::vector<std::vector<int64_t>> Batches() {
        std::vector<std::vector<int64_t>> out;
        for (const Json& body : Bodies()) {
            out.emplace_back();
            for (const Json& e : body["events"]) out.back().push_back(e["id"].get<int64_t>());
        }
        return out;
    }

    CaptureLog log;
    TempDir dir;
    LoopbackServer server;
    std::mutex mutex;
    std::vector<Clock::time_point> times;
    std::vector<Json> bodies;
    std::vector<std::string> contentTypes;
    std::atomic<bool> failing{false};
};
} // namespace

TEST_F(LocalAnalyticsTest, WhatEarlierRunsLeftGoesOutInBatchesOldestFirst) {
    {
        // The inner scope destroys this service, and the outbox it owns, before the second one
        // opens the same file.
        auto offline = Service(); // no address: the events wait
        offline->LogEvent("post_score", Score(12.5, 3));
        offline->LogEvent("post_score", Score(40, 4));
        offline->LogEvent("level_up", {{"spin", int64_t{2}}});
        EXPECT_EQ(offline->Queued(), 3u);
    }
    StartServer();
    // Three waiting events with a batch size of 2 make two requests, of 2 events and then 1.
    auto service = Service({.url = server.Url("/collect"), .batchSize = 2});
    // The count follows the removal from the outbox, on the worker: wait for both.
    ASSERT_TRUE(WaitFor([&] { return service->Queued() == 0 && service->Sent() == 3; }));
    ASSERT_EQ(Batches().size(), 2u);
    EXPECT_EQ(Batches()[0].size(), 2u);
    EXPECT_EQ(Batches()[1].size(), 1u);
    // The last id of the first request is below the first id of the second, so the order holds
    // across batches as well as inside them.
    EXPECT_LT(Batches()[0][1], Batches()[1][0]);
    EXPECT_EQ(contentTypes[0], "application/json");
    EXPECT_EQ(service->Sent(), 3u);

    const std::vector<Json> sent = Bodies();
    // Refers into `sent`, which is why the copy is kept in a local instead of indexing the
    // temporary that `Bodies()` returns.
    const Json& first = sent[0]["events"][0];
    EXPECT_EQ(first["name"], "post_score");
    EXPECT_TRUE(first["time_ms"].is_number_integer());
    EXPECT_EQ(first["parameters"], Json::parse(R"([
        {"name": "score", "type": "double", "value": 12.5},
        {"name": "play_times", "type": "int64", "value": 3}])"));
    // The second request holds only `level_up`, whose single parameter was logged as an `int64_t`.
    EXPECT_EQ(sent[1]["events"][0]["parameters"][0]["type"], "int64");
}

TEST_F(LocalAnalyticsTest, AFailedUploadKeepsTheEventsAndWaitsLongerEachTime) {
    StartServer();
    // Set before the service exists, so that its very first upload already meets a 500.
    failing = true;
    auto service = Service({.url = server.Url("/collect"), .firstRetry = 100ms});
    service->LogEvent("post_score", Score(10, 1));
    ASSERT_TRUE(WaitFor([&] { return server.Requests() >= 3; }));
    EXPECT_EQ(service->Queued(), 1u) << "a 500 removes nothing";
    // The third request may not have been answered yet, so only the two failures before it are
    // certain.
    EXPECT_GE(service->FailedUploads(), 2u);
    {
        std::lock_guard lock(mutex);
        // The waits are 100 ms and then 200 ms; each bound leaves 10 ms for timing differences
        // between the client and the handler.
        EXPECT_GE(times[1] - times[0], 90ms);
        EXPECT_GE(times[2] - times[1], 190ms) << "the wait doubles";
    }
    service->LogEvent("post_score", Score(20, 2)); // does not cut the wait short
    failing = false;
    ASSERT_TRUE(WaitFor([&] { return service->Queued() == 0; }));
    std::vector<std::vector<int64_t>> batches = Batches();
    // The last request carries both events: the one kept through the failures and the one logged
    // during the wait.
    ASSERT_EQ(batches.back().size(), 2u);
    EXPECT_EQ(batches.back()[0], batches.front()[0]) << "the event that failed goes again";
    service.reset(); // the worker logs; the capture is read once it has stopped
    // This is the line of the first failure, where the wait is still `firstRetry`: 100 ms, written
    // as 0.1 s.
    EXPECT_TRUE(log.Contains(LogLevel::Info,
                             "Analytics upload failed: HTTP status 500; the events are kept, "
                             "next try in 0.1 s"));
    for (const LogEntry& e : log.Entries()) EXPECT_THAT(e.message, Not(HasSubstr("127.0.0.1")));
}

TEST_F(LocalAnalyticsTest, AKillRightAfterLoggingLosesNoEvent) {
    // The child logs and dies at once, before any upload could have run.
    pid_t child = ::fork();
    if (child == 0) {
        auto opened = Outbox::Open(dir.File("analytics.sqlite3"), 100);
        // The child leaves through `_exit`, so it runs neither the fixture's destructors nor the
        // rest of the test program. Code 10 tells a failed open apart from the expected signal.
        if (!opened) ::_exit(10);
        LocalAnalytics service(std::move(opened.outbox), {});
        // Logs the scores 1.5, 3.0 and 4.5, which the parent looks for at the end.
        for (int i = 1; i <= 3; ++i) service.LogEvent("post_score", Score(i * 1.5, i));
        ::kill(::getpid(), SIGKILL);
        ::_exit(11);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only death by SIGKILL shows that the child got through all its logging; a normal exit fails
    // here and prints the raw status.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    StartServer();
    auto service = Service({.url = server.Url("/collect")});
    ASSERT_TRUE(WaitFor([&] { return service->Queued() == 0; }));
    // Collected across all requests, so the check does not depend on how the events were split
    // into batches.
    std::vector<double> scores;
    for (const Json& body : Bodies())
        for (const Json& e : body["events"]) scores.push_back(e["parameters"][0]["value"]);
    EXPECT_THAT(scores, ::testing::ElementsAre(1.5, 3.0, 4.5));
}
