// The local ads network on its stepped clock: fill and latency over a seed, the thread events
// come from, the key, the overlays' countdowns and the banner strip.
#include "platform/ads/LocalAdNetwork.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace {
const std::string kKey = "K3y_" + std::string(82, 'x'); // the shape of a real account key

// Every event the network raised: what, for which unit, when (network time) and on which thread.
struct Heard {
    std::string what;
    std::string id;
    // The error code of a failure or the amount of a reward; 0 for events that carry neither.
    int code = 0;
    double time = 0;
    std::thread::id thread;
};

// Callbacks arrive on the network's thread while the test reads, so the list is guarded by a
// mutex. Tests declare the recorder after the network, so it is destroyed first and its reference
// stays valid.
class Recorder {
public:
    explicit Recorder(LocalAdNetwork& n) : _n(n) {
        // Both helpers build a callback that remembers its label as a bare pointer, so labels must
        // outlive the recorder, as string literals do.
        auto plain = [this](const char* what) {
            return [this, what](const std::string& id) { Add(what, id, 0); };
        };
        auto coded = [this](const char* what) {
            return [this, what](const std::string& id, int code) { Add(what, id, code); };
        };
        _c.push_back(n.OnSdkInitializedEvent.Subscribe(
            [this](const AdSdkConfiguration&) { Add("initialised", "", 0); }));
        _c.push_back(n.OnInterstitialLoadedEvent.Subscribe(plain("i.loaded")));
        _c.push_back(n.OnInterstitialLoadFailedEvent.Subscribe(coded("i.failed")));
        _c.push_back(n.OnInterstitialFailedToDisplayEvent.Subscribe(coded("i.displayFailed")));
        _c.push_back(n.OnInterstitialHiddenEvent.Subscribe(plain("i.hidden")));
        _c.push_back(n.OnRewardedAdLoadedEvent.Subscribe(plain("r.loaded")));
        _c.push_back(n.OnRewardedAdLoadFailedEvent.Subscribe(coded("r.failed")));
        _c.push_back(n.OnRewardedAdFailedToDisplayEvent.Subscribe(coded("r.displayFailed")));
        _c.push_back(n.OnRewardedAdDisplayedEvent.Subscribe(plain("r.displayed")));
        _c.push_back(n.OnRewardedAdClickedEvent.Subscribe(plain("r.clicked")));
        _c.push_back(n.OnRewardedAdHiddenEvent.Subscribe(plain("r.hidden")));
        _c.push_back(n.OnRewardedAdReceivedRewardEvent.Subscribe(
            [this](const std::string& id, const AdReward& r) { Add("r.reward", id, r.amount); }));
        _c.push_back(n.OnBannerAdLoadedEvent.Subscribe(plain("b.loaded")));
    }
    // Hands out a copy, so a caller can walk it while the network's thread adds more. Of() and
    // Names() go through here and must not lock the mutex themselves, as it is not recursive.
    std::vector<Heard> All() const {
        std::lock_guard lock(_mutex);
        return _heard;
    }
    std::vector<Heard> Of(const std::string& what) const {
        std::vector<Heard> out;
        for (auto& h : All())
            if (h.what == what) out.push_back(h);
        return out;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& h : All()) out.push_back(h.what);
        return out;
    }

private:
    void Add(const char* what, const std::string& id, int code) {
        std::lock_guard lock(_mutex);
        // Stamped with the network's clock and not the wall clock, so tests can compare it with
        // times they took from Now().
        _heard.push_back({what, id, code, _n.Now(), std::this_thread::get_id()});
    }
    LocalAdNetwork& _n;
    mutable std::mutex _mutex;
    std::vector<Heard> _heard;
    // Declared last, so the connections are destroyed before the list and mutex their callbacks
    // use.
    std::vector<AdConnection> _c;
};

LocalAdNetworkSettings Stepped(LocalAdNetworkSettings s = {}) {
    // Just the clock is overridden; the other settings stay as the test gave them.
    s.steppedClock = true;
    return s;
}

// Runs the clock forward in frame-sized steps, as the frame loop does.
void RunUntil(LocalAdNetwork& n, double until, double step = 1.0 / 60) {
    for (double t = n.Now(); t < until;) {
        // The last step is cut short so the clock ends exactly on `until`: from 0 to 0.04 it goes
        // 0.0167, 0.0333, 0.04. A target already reached does nothing.
        t = std::min(until, t + step);
        n.AdvanceTo(t);
    }
}

void StartUp(LocalAdNetwork& n) {
    n.SetSdkKey(kKey);
    n.InitializeSdk();
    // One second has to outlast the start-up delay in the settings. A failed ASSERT in the next
    // line leaves this helper but not the test that called it.
    RunUntil(n, n.Now() + 1);
    ASSERT_TRUE(n.IsInitialized());
}

// A full-screen ad loaded and ready to show.
void Loaded(LocalAdNetwork& n, bool rewarded, const std::string& id) {
    // Fill is random, so one load may come back empty. At a fill rate of 0.9, twenty misses in a
    // row have a chance of about 1e-20.
    for (int tries = 0; tries < 20; ++tries) {
        rewarded ? n.LoadRewardedAd(id) : n.LoadInterstitial(id);
        // Just over the longest default latency of 2 seconds, so the load has been answered when
        // readiness is checked.
        RunUntil(n, n.Now() + 2.1);
        if (rewarded ? n.IsRewardedAdReady(id) : n.IsInterstitialReady(id)) return;
    }
    FAIL() << "no fill in 20 loads";
}
} // namespace

TEST(LocalAdNetworkTest, FillAndLatencyFollowTheSettingsOverManyLoads) {
    LocalAdNetwork n(Stepped());
    Recorder heard(n);
    StartUp(n);
    const double start = n.Now();
    const int loads = 2000;
    // A separate unit for each load, so that 2000 requests are open at once and each gets its own
    // answer.
    for (int i = 0; i < loads; ++i) n.LoadInterstitial("unit" + std::to_string(i));
    RunUntil(n, start + 2.5, 0.001);

    auto ok = heard.Of("i.loaded");
    auto failed = heard.Of("i.failed");
    ASSERT_EQ(ok.size() + failed.size(), size_t(loads)) << "every load is answered once";
    double fill = double(ok.size()) / loads;
    // With 2000 loads the standard deviation is sqrt(0.9 * 0.1 / 2000), about 0.0067, so the
    // tolerance is three of them.
    EXPECT_NEAR(fill, 0.9, 0.02);
    for (auto& f : failed) EXPECT_EQ(f.code, AdErrorCode::NoFill);

    std::vector<double> latency;
    for (auto& h : heard.All())
        if (h.what == "i.loaded" || h.what == "i.failed") latency.push_back(h.time - start);
    // Dereferencing these needs a non-empty list, which the ASSERT on the number of answers
    // guarantees.
    auto [lo, hi] = std::minmax_element(latency.begin(), latency.end());
    EXPECT_GE(*lo, 0.5 - 1e-9);
    EXPECT_LE(*hi, 2.0 + 1e-9);
    // The answers must also reach close to both ends of the range, or a constant latency would
    // pass the bounds above.
    EXPECT_LT(*lo, 0.55);
    EXPECT_GT(*hi, 1.95);
    double mean = std::accumulate(latency.begin(), latency.end(), 0.0) / latency.size();
    // The middle of 0.5 to 2.0, as expected of an even spread.
    EXPECT_NEAR(mean, 1.25, 0.05);
}

TEST(LocalAdNetworkTest, LatenciesThatAreNotFiniteStillGiveAnAnswer) {
    // inf - inf is NaN: a due time no clock reaches would hold AdvanceTo for good.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float min, max, fill;
        // Longest wait in seconds, counted from the load, before an answer must have come.
        double answeredBy;
    };
    // 1e38f * 10 exceeds the largest float, about 3.4e38, and becomes infinity, so the second case
    // reaches it by overflow.
    const Case cases[] = {
        {inf, inf, 0.9f, 3600}, // pulled in to an hour
        {1e38f * 10, inf, 1, 3600},
        {nan, nan, nan, 2}, // NaN takes the defaults
        {0.5f, nan, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + " .. " + std::to_string(c.max));
        LocalAdNetwork n(
            Stepped({.fillRate = c.fill, .minLatencySeconds = c.min, .maxLatencySeconds = c.max}));
        Recorder heard(n);
        StartUp(n);
        const double start = n.Now();
        n.LoadInterstitial("unit");
        // Steps of a whole second keep the hour-long cases to about 3600 steps, where frames of
        // 1/60 would take 216,000. The extra second is margin.
        RunUntil(n, start + c.answeredBy + 1, 1);
        // Either answer will do, since the fill rate is not 1 in each case.
        auto answers = heard.Of("i.loaded").size() + heard.Of("i.failed").size();
        EXPECT_EQ(answers, 1u);
    }
}

TEST(LocalAdNetworkTest, TheSameSeedGivesTheSameAnswersAndAnotherSeedOthers) {
    // Each run builds a fresh network and turns its events into text with label, unit and time, so
    // comparing two runs checks order and latency as well as fill.
    auto run = [](uint64_t seed) {
        LocalAdNetwork n(Stepped({.seed = seed}));
        Recorder heard(n);
        StartUp(n);
        for (int i = 0; i < 40; ++i) n.LoadRewardedAd("r" + std::to_string(i));
        RunUntil(n, n.Now() + 3);
        std::vector<std::string> answers;
        for (auto& h : heard.All())
            answers.push_back(h.what + " " + h.id + " " + std::to_string(h.time));
        return answers;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST(LocalAdNetworkTest, EveryEventComesFromTheNetworksOwnThread) {
    // Auto-close lets the ad run through reward and hiding without a player, so those events are
    // covered too.
    LocalAdNetwork n(Stepped({.autoClose = true}));
    Recorder heard(n);
    StartUp(n);
    Loaded(n, true, "r");
    n.ShowRewardedAd("r");
    n.CreateBanner("b", BannerPosition::BottomCenter);
    // Six seconds outlast both the five seconds of watching and the banner's latency.
    RunUntil(n, n.Now() + 6);

    auto all = heard.All();
    // Start-up, loaded, displayed, reward and hidden make five. The banner may go unfilled, so its
    // event is not counted on.
    ASSERT_GE(all.size(), 5u);
    for (auto& h : all) EXPECT_NE(h.thread, std::this_thread::get_id()) << h.what;
}

TEST(LocalAdNetworkTest, FreeRunningClockDeliversWithoutBeingStepped) {
    // Not wrapped in Stepped(), so the clock runs by itself. A fill rate of 1 means a single load
    // must succeed, and the short delays keep the real waiting brief.
    LocalAdNetwork n({.fillRate = 1,
                      .minLatencySeconds = 0.01f,
                      .maxLatencySeconds = 0.02f,
                      .initDelaySeconds = 0.01f});
    Recorder heard(n);
    n.SetSdkKey(kKey);
    n.InitializeSdk();
    auto waitFor = [&](auto done) {
        // Polls for up to 500 * 10 ms = 5 seconds, then asks one last time.
        for (int i = 0; i < 500 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return n.IsInitialized(); }));
    n.LoadInterstitial("i");
    ASSERT_TRUE(waitFor([&] { return n.IsInterstitialReady("i"); }));
    // Readiness and the event are waited for separately, since this thread may see the ad ready
    // before the callback has noted it.
    ASSERT_TRUE(waitFor([&] { return !heard.Of("i.loaded").empty(); }));
    EXPECT_NE(heard.Of("i.loaded")[0].thread, std::this_thread::get_id());
}

TEST(LocalAdNetworkTest, StartsWithOrWithoutAKeyAndNeverLogsIt) {
    // Set up before the first network, so that start-up messages are captured too.
    CaptureLog log;
    {
        // House ads have no account to check: a run without a key still gets its ads.
        LocalAdNetwork n(Stepped());
        n.InitializeSdk();
        RunUntil(n, 3);
        EXPECT_TRUE(n.IsInitialized());
    }
    LocalAdNetwork n(Stepped());
    StartUp(n);
    Loaded(n, false, "i");
    n.ShowInterstitial("i");
    // Lets the shown ad run on for a while, so that messages from loading and showing are searched
    // as well as those from start-up.
    RunUntil(n, n.Now() + 6);
    for (auto& e : log.Entries()) EXPECT_EQ(e.message.find(kKey), std::string::npos);
}

TEST(LocalAdNetworkTest, RewardedAdGrantsAfterFiveSecondsOfWatching) {
    LocalAdNetwork n(Stepped({.autoClose = true, .reward = {"coin", 3}}));
    Recorder heard(n);
    StartUp(n);
    Loaded(n, true, "r");
    // The stepped clock stands still between calls, so this is also the moment the ad goes up.
    const double shown = n.Now();
    n.ShowRewardedAd("r");
    EXPECT_FALSE(n.IsRewardedAdReady("r")) << "a shown ad is used up";

    RunUntil(n, shown + 2);
    AdOverlay up = n.Snapshot().overlay;
    EXPECT_EQ(up.kind, AdOverlayKind::Rewarded);
    // Five seconds of watching less the two that have passed.
    EXPECT_NEAR(up.secondsLeft, 3, 0.02);
    // The player may leave at any time, but before the countdown ends that means no reward.
    EXPECT_TRUE(up.closeButtonShown);
    EXPECT_FALSE(up.rewardGranted);
    EXPECT_TRUE(heard.Of("r.reward").empty());

    RunUntil(n, shown + 5.1);
    auto reward = heard.Of("r.reward");
    ASSERT_EQ(reward.size(), 1u);
    // The tolerance is far below a frame of 1/60 second, so a grant that came a frame late would
    // fail.
    EXPECT_NEAR(reward[0].time - shown, 5, 1e-6);
    EXPECT_EQ(reward[0].code, 3);
    auto names = heard.Names();
    // The reward must arrive before the ad is reported hidden, so a listener knows of it by the
    // time the ad closes.
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"r.displayed", "r.reward", "r.hidden"}));
    EXPECT_EQ(n.Snapshot().overlay.kind, AdOverlayKind::None);
}

TEST(LocalAdNetworkTest, RewardedAdClosedEarlyGrantsNothing) {
    LocalAdNetwork n(Stepped({.autoClose = true}));
    Recorder heard(n);
    StartUp(n);
    Loaded(n, true, "r");
    n.ShowRewardedAd("r");
    RunUntil(n, n.Now() + 2);
    // A click is reported but leaves the ad up, which is why Close() still has something to close.
    EXPECT_TRUE(n.Click());
    EXPECT_TRUE(n.Close());
    // Runs far past the point where the reward was due and auto-close would have acted, so a
    // leftover timer would show as a reward or a second hidden event.
    RunUntil(n, n.Now() + 10);
    EXPECT_TRUE(heard.Of("r.reward").empty());
    EXPECT_EQ(heard.Of("r.hidden").size(), 1u);
    EXPECT_EQ(heard.Of("r.clicked").size(), 1u);
    EXPECT_FALSE(n.Close()) << "nothing left to close";
}

TEST(LocalAdNetworkTest, InterstitialCloseButtonComesUpAfterItsCountdown) {
    LocalAdNetwork n(Stepped({.interstitialCountdownSeconds = 5}));
    Recorder heard(n);
    StartUp(n);
    Loaded(n, false, "i");
    const double shown = n.Now();
    n.ShowInterstitial("i");
    RunUntil(n, shown + 4);
    EXPECT_FALSE(n.Snapshot().overlay.closeButtonShown);
    // A refused Close() leaves the ad up; the same call succeeds once the countdown is over.
    EXPECT_FALSE(n.Close());
    RunUntil(n, shown + 5.05);
    EXPECT_TRUE(n.Snapshot().overlay.closeButtonShown);
    EXPECT_TRUE(heard.Of("i.hidden").empty()) << "without auto-close it waits for the player";
    EXPECT_TRUE(n.Close());
    // The clock has to move on a little for the hidden event to be delivered.
    RunUntil(n, n.Now() + 0.1);
    EXPECT_EQ(heard.Of("i.hidden").size(), 1u);
}

TEST(LocalAdNetworkTest, ShowsThatCannotDisplayReportWhy) {
    LocalAdNetwork n(Stepped());
    Recorder heard(n);
    StartUp(n);
    n.ShowInterstitial("never-loaded");
    Loaded(n, false, "i");
    Loaded(n, true, "r");
    n.ShowInterstitial("i");
    n.ShowRewardedAd("r"); // the interstitial is still up
    RunUntil(n, n.Now() + 0.1);
    auto failed = heard.Of("i.displayFailed");
    // The one failure is for the unit that was never loaded; showing "i" worked.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].code, AdErrorCode::NotReady);
    auto busy = heard.Of("r.displayFailed");
    ASSERT_EQ(busy.size(), 1u);
    EXPECT_EQ(busy[0].code, AdErrorCode::AlreadyShowing);
    EXPECT_TRUE(n.IsRewardedAdReady("r")) << "an ad that could not show stays loaded";
}

TEST(LocalAdNetworkTest, BannerStripShowsAtTheBottomOnceLoadedAndAsked) {
    LocalAdNetwork n(Stepped({.fillRate = 1, .bannerRefreshSeconds = 30, .bannerHeight = 150}));
    Recorder heard(n);
    StartUp(n);
    // This early request is not remembered: the banner is still hidden after it has loaded, until
    // ShowBanner is called again.
    n.ShowBanner("b"); // before it exists: nothing to show
    n.CreateBanner("b", BannerPosition::BottomCenter);
    n.SetBannerBackgroundColor("b", AdColor{0, 0, 0, 1});
    EXPECT_FALSE(n.Snapshot().banner.visible);
    // Longer than the longest latency, and with a fill rate of 1 the load cannot miss.
    RunUntil(n, n.Now() + 2.1);
    ASSERT_EQ(heard.Of("b.loaded").size(), 1u);
    EXPECT_FALSE(n.Snapshot().banner.visible) << "loaded but never asked to show";
    n.ShowBanner("b");
    BannerStrip strip = n.Snapshot().banner;
    EXPECT_TRUE(strip.visible);
    EXPECT_EQ(strip.position, BannerPosition::BottomCenter);
    EXPECT_EQ(strip.background, (AdColor{0, 0, 0, 1}));
    EXPECT_EQ(strip.height, 150);
    // 30 seconds to the refresh, up to 2 of latency and a little margin. With the 2.1 seconds
    // above that makes 34.2, too short for a second refresh at 60.
    RunUntil(n, n.Now() + 32.1, 0.05);
    EXPECT_EQ(heard.Of("b.loaded").size(), 2u) << "the banner refreshes";
}

TEST(AdEventTest, EndingAConnectionWaitsForADeliveryUnderWay) {
    AdEvent<int> event;
    std::atomic<bool> inside = false, release = false, ended = false;
    std::atomic<int> calls = 0;
    // The callback holds its delivery open until `release` is set, so the test can end the
    // connection in the middle of one.
    AdConnection c = event.Subscribe([&](const int&) {
        inside = true;
        while (!release) std::this_thread::yield();
        ++calls;
    });
    std::thread raiser([&] { event.Raise(1); });
    while (!inside) std::this_thread::yield();
    // Disconnect() is expected to block, so it needs a thread of its own; on this one, `release`
    // would never be set.
    std::thread ender([&] {
        c.Disconnect();
        ended = true;
    });
    // Gives the other thread time to get into Disconnect(). Should it start late, `ended` is still
    // false, so a slow machine does not fail the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ended) << "the end waits while the callback runs";
    // Must come before the joins, as both threads wait for the callback to return.
    release = true;
    ender.join();
    raiser.join();
    EXPECT_EQ(calls, 1) << "the delivery under way finished before the end returned";
    // Raised after the end, this must reach no one, so the count stays at 1.
    event.Raise(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.SubscriberCount(), 0u);
}
