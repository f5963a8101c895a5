// App-open reports against a real HTTP server on 127.0.0.1: the key in its header and nowhere
// else, counting without an address, and failures logged once, not retried.
#include "platform/attribution/LocalInstallAttribution.h"
#include "engine/core/Log.h"
#include "tests/platform/remoteconfig/LoopbackServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {
// The tests search request targets and log lines for this whole text, so it must not occur there
// for any other reason.
constexpr const char* KEY = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

struct Seen {
    std::string target; // path and query
    std::string apiKey;
    std::string body;
};

class LocalInstallAttributionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes one handler per status. The inner lambda copies `status` and `this`, because
        // `record` itself is gone once `SetUp` returns while the handlers live on in the server.
        auto record = [this](int status) {
            return [this, status](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard lock(mutex);
                seen.push_back({req.target, req.get_header_value("X-Api-Key"), req.body});
                res.status = status;
            };
        };
        server.Routes().Post("/open", record(200));
        server.Routes().Post("/broken", record(503));
        server.Start();
    }
    std::vector<Seen> Received() {
        std::lock_guard lock(mutex);
        return seen;
    }

    CaptureLog log;
    LoopbackServer server;
    std::mutex mutex;
    std::vector<Seen> seen;
};
} // namespace

TEST_F(LocalInstallAttributionTest, EachConnectPostsOneAppOpenWithTheKeyInItsHeaderOnly) {
    {
        // The address has a query of its own, and `target` includes the query, so a key appended
        // there would be noticed.
        LocalInstallAttribution sdk({.url = server.Url("/open?app=sawfling")});
        AttributionClient& client = sdk.GetInstance(KEY);
        EXPECT_EQ(&sdk.GetInstance(KEY), &client) << "one client per key";
        client.Connect();
        client.Connect();
        // Counts the calls to `Connect`, whether or not their reports have been answered yet.
        EXPECT_EQ(sdk.Connects(), 2);
    } // closing waits for the reports already posted
    std::vector<Seen> requests = Received();
    ASSERT_EQ(requests.size(), 2u);
    for (const Seen& s : requests) {
        EXPECT_EQ(s.apiKey, KEY);
        EXPECT_EQ(s.body, R"({"event":"app_open"})");
        EXPECT_THAT(s.target, Not(HasSubstr(KEY)));
    }
    // The number in brackets shows that this is the line for the second report.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Attribution: app open reported (2)"));
    for (const LogEntry& e : log.Entries()) EXPECT_THAT(e.message, Not(HasSubstr(KEY)));
}

TEST_F(LocalInstallAttributionTest, WithoutAnAddressOrAUsableKeyAppOpensAreOnlyCounted) {
    LocalInstallAttribution counting({});
    // With no address there is nothing to post to, but the call still counts.
    counting.GetInstance(KEY).Connect();
    EXPECT_EQ(counting.Connects(), 1);

    LocalInstallAttribution keyless({.url = server.Url("/open")});
    keyless.GetInstance("").Connect();
    // Put into a header as it is, the line break would end `X-Api-Key` and start a second header,
    // so such a key is treated like the empty one and no request is made.
    keyless.GetInstance("bad\r\nX-Other: 1").Connect();
    EXPECT_TRUE(keyless.WaitIdle(5s));
    EXPECT_EQ(keyless.Connects(), 2);
    // Two unusable keys were connected, yet there is a single warning.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "said once";
    EXPECT_EQ(server.Requests(), 0);
}

TEST_F(LocalInstallAttributionTest, AFailedReportIsLoggedAndNotRetried) {
    LocalInstallAttribution sdk({.url = server.Url("/broken")});
    sdk.GetInstance(KEY).Connect();
    ASSERT_TRUE(sdk.WaitIdle(5s));
    // A retry would come after the first report is finished, so the test lingers for 100 ms before
    // it counts the requests.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_TRUE(
        log.Contains(LogLevel::Info, "Attribution: the app open report failed: HTTP status 503"));
}
