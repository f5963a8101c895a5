// The conversion-data request against a real HTTP server on 127.0.0.1: the keys in headers
// only, the answer or the failure reaching the receiver on the frame loop and never before,
// a receiver that left getting nothing, and the logger keeping one call to one line.
#include "platform/conversion/LocalConversionData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/platform/remoteconfig/LoopbackServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {
// Holds the word SECRET, which the tests look for in the request target and in every log line.
constexpr const char* DEV_KEY = "dev-SECRET-42";

// Writes every callback into one list with a prefix for its kind, so a single comparison checks
// which callbacks came, how many and in what order.
struct Receiver final : ConversionDataReceiver {
    void onConversionDataSuccess(const std::string& data) override { Note("success " + data); }
    void onConversionDataFail(const std::string& error) override { Note("fail " + error); }
    void onAppOpenAttribution(const std::string& data) override { Note("open " + data); }
    void onAppOpenAttributionFailure(const std::string& error) override {
        Note("open-fail " + error);
    }
    void Note(std::string what) {
        calls.push_back(std::move(what));
        // Once a call has come from another thread this stays false, even if later calls come from
        // the right one.
        onMainThread = onMainThread && std::this_thread::get_id() == main;
    }
    std::vector<std::string> calls;
    // The thread that creates the receiver, which is the test's own and the one that calls
    // `RunFrame`.
    std::thread::id main = std::this_thread::get_id();
    bool onMainThread = true;
};

class LocalConversionDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Routes().Get("/conversion",
                            [this](const httplib::Request& req, httplib::Response& res) {
                                // The handler runs on a server thread, apart from the test that
                                // reads these lists.
                                std::lock_guard lock(mutex);
                                targets.push_back(req.target);
                                devKeys.push_back(req.get_header_value("X-Dev-Key"));
                                appIds.push_back(req.get_header_value("X-App-Id"));
                                res.set_content(R"({"campaign":"winter"})", "application/json");
                            });
        server.Routes().Get(
            "/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        server.Start();
    }
    // Starts the SDK, answering through the engine, and waits until its request is done, before
    // any frame runs.
    void StartAndWait(LocalConversionData& sdk, ConversionDataReceiver* receiver) {
        // The dispatcher and the receiver are set before `Start`, so the answer has a place to go
        // however early it arrives. `WaitIdle` then returns with the request done but the receiver
        // not yet called, since delivery needs a frame. A failed assertion here leaves only this
        // helper, not the calling test.
        sdk.DeliverThrough(engine.GetDispatcher());
        sdk.Init(DEV_KEY, "app.7", receiver);
        sdk.Start();
        ASSERT_TRUE(sdk.WaitIdle(5s));
    }

    CaptureLog log;
    LoopbackServer server;
    std::mutex mutex;
    std::vector<std::string> targets, devKeys, appIds;
    Engine engine;
};
} // namespace

TEST_F(LocalConversionDataTest, TheAnswerReachesTheReceiverOnTheFrameLoop) {
    LocalConversionData sdk({.url = server.Url("/conversion")});
    sdk.SetDebugLogging(true);
    Receiver receiver;
    StartAndWait(sdk, &receiver);
    EXPECT_TRUE(receiver.calls.empty()) << "nothing off the frame loop";
    // One frame is enough to deliver the answer that was already waiting.
    engine.RunFrame();
    EXPECT_THAT(receiver.calls, ElementsAre(R"(success {"campaign":"winter"})"));
    EXPECT_TRUE(receiver.onMainThread);
    EXPECT_THAT(devKeys, ElementsAre(DEV_KEY));
    EXPECT_THAT(appIds, ElementsAre("app.7"));
    // The key belongs in `X-Dev-Key`; `target` covers both path and query, so this catches it in
    // either.
    EXPECT_THAT(targets[0], Not(HasSubstr("SECRET")));
    EXPECT_TRUE(log.Contains(LogLevel::Info,
                             "Conversion data SDK: started; asking for the conversion data"));
    // Debug logging is on in this test, so the check covers the extra lines too.
    for (const LogEntry& e : log.Entries()) EXPECT_THAT(e.message, Not(HasSubstr("SECRET")));
}

TEST_F(LocalConversionDataTest, AFailureReachesTheReceiverAndALeftReceiverGetsNothing) {
    LocalConversionData failing({.url = server.Url("/broken")});
    Receiver receiver;
    StartAndWait(failing, &receiver);
    engine.RunFrame();
    // An HTTP error status goes to the failure callback, with the status as its text.
    EXPECT_THAT(receiver.calls, ElementsAre("fail HTTP status 500"));

    LocalConversionData sdk({.url = server.Url("/conversion")});
    Receiver gone;
    StartAndWait(sdk, &gone);
    // Called when the request is already done but before the frame that would deliver it, so it
    // has to stop an answer that is on its way, not just a future one.
    sdk.ForgetReceiver(&gone);
    engine.RunFrame();
    EXPECT_TRUE(gone.calls.empty());

    LocalConversionData none({.url = server.Url("/conversion")});
    StartAndWait(none, nullptr);
    engine.RunFrame();
    EXPECT_EQ(engine.GetDispatcher().Pending(), 0u) << "nothing to deliver without a receiver";
    // Covers all three SDK objects above, the failed request included: none of them turned debug
    // logging on.
    EXPECT_TRUE(log.Entries().empty()) << "no debug lines unless asked for";
}

TEST_F(LocalConversionDataTest, TheLoggerWritesOneLabelledLinePerCall) {
    // `Log` is called without an address, `Init` or debug logging, and still writes its line.
    LocalConversionData sdk({});
    // The newline, the tab and the byte 1 come out as the visible texts \n, \t and \x01, while
    // quotes and braces stay as they are. A raw newline would let the data begin what looks like a
    // log line of its own.
    sdk.Log("didReceiveConversionData", "{\"a\":1}\ninfo forged line\t\x01");
    // Compares the whole list, so a second entry would fail the test as well.
    EXPECT_THAT(
        log.Entries(),
        ElementsAre(LogEntry{LogLevel::Info,
                             "didReceiveConversionData {\"a\":1}\\ninfo forged line\\t\\x01"}));
}
