// The ad manager over the network double: start-up and set-up, events handed to the frame
// loop, retries, the rewarded filter, the show requests and their fall-backs, the banner.
#include "AdsFixture.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

using ::testing::ElementsAre;

namespace {
// Runs a callback in its first per-frame step, after the dispatcher has been drained.
class FrameHook : public Component {
public:
    explicit FrameHook(std::function<void()> once) : _once(std::move(once)) {}

protected:
    void Update() override {
        // The exchange empties the member before the call, so later frames find nothing to run,
        // and the callback lives in a local while it executes.
        if (auto once = std::exchange(_once, nullptr)) once();
    }

private:
    std::function<void()> _once;
};
} // namespace

using ::testing::IsEmpty;

TEST_F(AdsTest, FirstFrameStartsTheNetworkWithTheKeyFromTheSettings) {
    SpawnManager();
    Step();
    EXPECT_THAT(fake.CallTexts(), ElementsAre("SetSdkKey", "InitializeSdk"));
    EXPECT_EQ(fake.Key(), "test-key");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Start IAdManager"));
    // The key goes to the network but must not appear in any captured log line.
    for (auto& e : log.Entries()) EXPECT_EQ(e.message.find("test-key"), std::string::npos);
}

// `calls` is the full list in order, so an extra load fails a case as surely as a missing one.
struct SetUpCase {
    const char* name;
    AdUnits units;
    std::vector<std::string> calls;
    bool bannerLog;
};

TEST_F(AdsTest, SetUpAfterTheNetworkIsReadyLoadsEachFormatThatHasAnId) {
    const std::vector<SetUpCase> cases = {
        {"all",
         TestUnits(),
         {"LoadInterstitial inter", "LoadRewardedAd r0", "LoadRewardedAd r1",
          "CreateBanner banner bottom-centre", "SetBannerBackgroundColor banner 0 0 0 255"},
         true},
        {"no interstitial",
         AdUnits("", {"r0"}, "banner"),
         {"LoadRewardedAd r0", "CreateBanner banner bottom-centre",
          "SetBannerBackgroundColor banner 0 0 0 255"},
         true},
        {"rewarded gap",
         AdUnits("inter", {"", "r1"}, ""),
         {"LoadInterstitial inter", "LoadRewardedAd r1"},
         false},
        {"nothing", AdUnits(), {}, false},
    };
    for (const SetUpCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A capture for each case, so a banner line logged by an earlier case cannot satisfy this
        // one.
        CaptureLog caseLog;
        MediationManager& m = SpawnManager(c.units);
        Step();
        // Drops the start-up calls, leaving only what the ready report leads to.
        fake.ClearCalls();
        fake.ReportInitialized();
        EXPECT_THAT(fake.CallTexts(), IsEmpty()) << "nothing runs on the network's thread";
        Step();
        EXPECT_EQ(fake.CallTexts(), c.calls);
        EXPECT_EQ(caseLog.Contains(LogLevel::Info, "InitializeBannerAds"), c.bannerLog);
        // The double is shared by all cases; the old manager has to go, or it would answer the
        // next ready report as well.
        scene().Destroy(m.GetObject());
        Step();
    }
}

TEST_F(AdsTest, NetworkEventsReachListenersOnTheFrameLoopInTheNextFrame) {
    MediationManager& m = ReadyManager();
    std::vector<std::string> heard;
    std::thread::id listenerThread;
    // The listener notes its thread along with the event, so both the delay and the place of
    // delivery can be checked.
    m.AddOnInterstitialFailedEventListener([&](const std::string& id, const AdArgs& args) {
        heard.push_back(id + ":" + ArgsText(args));
        listenerThread = std::this_thread::get_id();
    });
    fake.ReportInterstitialLoadFailed("inter", 7);
    EXPECT_THAT(heard, IsEmpty());
    Step();
    // The failure code 7 arrives as the event's value.
    EXPECT_THAT(heard, ElementsAre("inter:7"));
    EXPECT_EQ(listenerThread, std::this_thread::get_id());
}

TEST_F(AdsTest, InterstitialLoadFailuresRetryEveryThreeSecondsUntilOneSucceeds) {
    // Six failures and then a success, one result for each load in turn.
    fake.ScriptInterstitialLoads("inter", {false, false, false, false, false, false, true});
    MediationManager& m = SpawnManager();
    Step();
    fake.ReportInitialized();
    // 1800 frames are 30 s at 60 a second. Six retries take a little over 18 s, so an unwanted
    // eighth load would have time to appear.
    Step(60 * 30);
    auto loads = fake.CallsOf("LoadInterstitial");
    ASSERT_EQ(loads.size(), 7u) << "six failures, six retries, then the success ends it";
    for (size_t i = 1; i < loads.size(); ++i) {
        double gap = loads[i].time - loads[i - 1].time;
        // The small allowance is for rounding in the summed frame times. The upper limit adds two
        // frames, about 0.033 s.
        EXPECT_GE(gap, 3.0 - 1e-6);
        EXPECT_LE(gap, 3.0 + 2.0 / 60) << "the failure comes back a frame after the load";
    }
    EXPECT_TRUE(m.IsInterstitialReady());
}

TEST_F(AdsTest, RewardedListenersHearOnlyTheUnitAtTheirPosition) {
    // The network reports code 9, but rewarded listeners are expected to hear 1, which matches the
    // unit's position, and not the code.
    auto failed = [](FakeAdNetwork& f, const std::string& id) {
        f.ReportRewardedLoadFailed(id, 9);
    };
    auto failedToShow = [](FakeAdNetwork& f, const std::string& id) {
        f.ReportRewardedFailedToDisplay(id, 9);
    };
    auto reward = [](FakeAdNetwork& f, const std::string& id) {
        f.ReportRewardReceived(id, {"gem", 2});
    };
    struct Case {
        const char* name;
        // A pointer to the manager's add method lets one loop body cover each kind of rewarded
        // event.
        void (MediationManager::*add)(AdListener, int);
        std::function<void(FakeAdNetwork&, const std::string&)> report;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"loaded", &MediationManager::AddOnRewardedAdLoadedEventListener,
         [](FakeAdNetwork& f, const std::string& id) { f.ReportRewardedLoaded(id); }, "1"},
        {"load failed", &MediationManager::AddOnRewardedAdFailedEventListener, failed, "1"},
        {"failed to display", &MediationManager::AddOnRewardedAdFailedToDisplayEventListener,
         failedToShow, "1"},
        {"displayed", &MediationManager::AddOnRewardedAdDisplayedEventListener,
         [](FakeAdNetwork& f, const std::string& id) { f.ReportRewardedDisplayed(id); }, "1"},
        {"clicked", &MediationManager::AddOnRewardedAdClickedEventListener,
         [](FakeAdNetwork& f, const std::string& id) { f.ReportRewardedClicked(id); }, "1"},
        {"hidden", &MediationManager::AddOnRewardedAdDismissedEventListener,
         [](FakeAdNetwork& f, const std::string& id) { f.ReportRewardedHidden(id); }, "1"},
        {"reward", &MediationManager::AddOnRewardedAdReceivedRewardEventListener, reward, "gemx2"},
    };
    // "r1" twice: events for it match its first position only.
    MediationManager& m = ReadyManager(AdUnits("inter", {"r0", "r1", "r1"}, ""));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> heard;
        // These listeners stay registered after the round and refer to its local `heard`, so each
        // case must use an event kind of its own.
        for (int index : {0, 1, 2})
            (m.*c.add)(
                [&heard, index](const std::string& id, const AdArgs& args) {
                    heard.push_back(std::to_string(index) + ":" + id + ":" + ArgsText(args));
                },
                index);
        c.report(fake, "r1");
        c.report(fake, "not-in-the-list");
        Step();
        // Position 2 holds "r1" too but hears nothing, and the unknown id reaches nobody.
        EXPECT_THAT(heard, ElementsAre("1:r1:" + c.value));
    }
}

TEST_F(AdsTest, ShowInterstitialFallsBackWithoutAnAdAndShowsOneThatIsReady) {
    int fallbacks = 0, debug = 0;
    auto fallback = [&] { ++fallbacks; };
    auto forDebug = [&] { ++debug; };

    MediationManager& none = ReadyManager(AdUnits("", {"r0"}, ""));
    // The fall-back runs within the call itself; no frame is stepped before the check.
    none.ShowInterstitial(fallback, forDebug);
    EXPECT_EQ(fallbacks, 1);
    EXPECT_THAT(fake.CallTexts(), IsEmpty()) << "no id: the network is not asked";
    scene().Destroy(none.GetObject());
    Step();

    MediationManager& m = ReadyManager();
    m.ShowInterstitial(fallback, forDebug);
    EXPECT_EQ(fallbacks, 2) << "not loaded yet";
    EXPECT_FALSE(m.IsShowingVideoAd());

    fake.ReportInterstitialLoaded("inter");
    Step();
    // Without this, the calls made while loading would mix with those of the show.
    fake.ClearCalls();
    m.ShowInterstitial(fallback, forDebug);
    EXPECT_EQ(fallbacks, 2);
    EXPECT_EQ(debug, 0);
    EXPECT_TRUE(m.IsShowingVideoAd());
    // Readiness is asked first, and the show follows only on a yes.
    EXPECT_THAT(fake.CallTexts(),
                ElementsAre("IsInterstitialReady inter", "ShowInterstitial inter"));

    fake.ClearCalls();
    fake.ReportInterstitialHidden("inter");
    // The close is still queued here, so the manager counts as showing until the next frame
    // delivers it. That frame also loads the next ad.
    EXPECT_TRUE(m.IsShowingVideoAd());
    Step();
    EXPECT_FALSE(m.IsShowingVideoAd());
    EXPECT_THAT(fake.CallTexts(), ElementsAre("LoadInterstitial inter"));
}

TEST_F(AdsTest, RewardWaitDeliversInTheFrameAfterTheRewardAndOnlyForTheLastRequest) {
    MediationManager& m = ReadyManager();
    fake.ReportRewardedLoaded("r0");
    Step();
    std::vector<std::string> got;
    auto fallback = [&] { got.push_back("fallback"); };
    m.ShowReward([&] { got.push_back("first"); }, fallback, fallback);
    // Marks an ad ready so that the second request is a real show and replaces the first wait.
    // "first" must never turn up in `got`.
    fake.SetRewardedReady("r0", true);
    // The frame number in the text pins down when the callback ran, not only that it did.
    m.ShowReward([&] { got.push_back("second:" + std::to_string(Time::FrameCount())); }, fallback,
                 fallback);
    Step(3);
    fake.ReportRewardReceived("r1"); // another unit: not this wait's reward
    Step(3);
    EXPECT_THAT(got, IsEmpty());

    fake.ReportRewardReceived("r0");
    EXPECT_THAT(got, IsEmpty()) << "never inside the network's event";
    uint64_t eventFrame = Time::FrameCount() + 1; // the event is handed over at the next frame
    Step(3);
    // Three frames were run, but the number must be that of the first: a report made after frame
    // 20 has to pay out in frame 21.
    EXPECT_THAT(got, ElementsAre("second:" + std::to_string(eventFrame)));
    EXPECT_FALSE(m.IsShowingVideoAd());

    // Not ready: the old wait is stopped and only the fall-back runs.
    m.ShowReward([&] { got.push_back("third"); }, fallback, fallback);
    // No frame was stepped, so the fall-back came straight from the call.
    EXPECT_THAT(got, ElementsAre(::testing::StartsWith("second"), "fallback"));
}

TEST_F(AdsTest, ClosedOrFailedRewardedAdsReloadOnALaterFrameWithoutAReward) {
    MediationManager& m = ReadyManager();
    fake.SetRewardedReady("r0", true);
    int rewards = 0;
    m.ShowReward([&] { ++rewards; }, [] {}, [] {});
    // Runs right after the base handler, inside the same delivery.
    size_t loadsDuringEvent = 99;
    // The count starts at 99, so the check for 0 below also fails if this listener never runs.
    m.AddOnRewardedAdFailedToDisplayEventListener(
        [&](auto&, auto&) { loadsDuringEvent = fake.CallsOf("LoadRewardedAd").size(); }, 0);
    fake.ClearCalls();
    fake.ReportRewardedFailedToDisplay("r0", 4);
    // One frame does both: it delivers the event to the listeners and afterwards starts the
    // reload.
    Step();
    EXPECT_FALSE(m.IsShowingVideoAd());
    EXPECT_EQ(loadsDuringEvent, 0u) << "a 0 s wait never reloads inside the event";
    EXPECT_THAT(fake.CallTexts(), ElementsAre("LoadRewardedAd r0"));

    fake.ClearCalls();
    fake.ReportRewardedLoadFailed("r1", 3);
    // 178 frames are about 2.97 s, just short of the 3 s wait; the three that follow carry it
    // past.
    Step(60 * 3 - 2);
    EXPECT_THAT(fake.CallsOf("LoadRewardedAd"), IsEmpty());
    Step(3);
    ASSERT_EQ(fake.CallsOf("LoadRewardedAd").size(), 1u);
    EXPECT_EQ(fake.CallsOf("LoadRewardedAd")[0].text, "LoadRewardedAd r1");
    // Neither a failed show nor a failed load may pay the reward.
    EXPECT_EQ(rewards, 0);
}

TEST_F(AdsTest, EveryShowBannerCallAddsAReShowOnEachBannerLoad) {
    MediationManager& m = ReadyManager();
    int closed = 0;
    m.AddOnBannerAdClosedEventListener([&closed](auto&, auto&) { ++closed; });
    m.ShowBanner();
    m.ShowBanner();
    EXPECT_EQ(std::count(log.Entries().begin(), log.Entries().end(),
                         LogEntry{LogLevel::Info, "ShowBanner"}),
              2);
    EXPECT_EQ(fake.CallsOf("ShowBanner").size(), 2u);
    fake.ClearCalls();
    fake.ReportBannerLoaded("banner");
    Step();
    // One load event gives two shows, because each ShowBanner call above left its own re-show
    // behind.
    EXPECT_THAT(fake.CallTexts(), ElementsAre("ShowBanner banner", "ShowBanner banner"));
    EXPECT_EQ(closed, 0) << "a banner load is no close";

    scene().Destroy(m.GetObject());
    Step();
    MediationManager& bare = SpawnManager(AdUnits("inter", {"r0"}, ""));
    fake.ClearCalls();
    // Created after the spawn, so it holds only what ShowBanner logs. Without a banner id, that
    // line is all the call produces.
    CaptureLog only;
    bare.ShowBanner();
    EXPECT_THAT(only.Entries(), ElementsAre(LogEntry{LogLevel::Info, "ShowBanner"}));
    EXPECT_THAT(fake.CallTexts(), IsEmpty());
}

// Events from a network thread while frames run, and the manager going away with some still
// queued: run under the thread sanitizer too.
TEST_F(AdsTest, EventsFromAnotherThreadWhileFramesRunAllArriveOnTheFrameLoop) {
    MediationManager& m = ReadyManager();
    const std::thread::id mainThread = std::this_thread::get_id();
    // Atomic because both threads use it. `heard` and `offThread` are plain, as the listener
    // should touch them only on the frame loop, which `offThread` verifies.
    std::atomic<int> raised = 0;
    int heard = 0;
    bool offThread = false;
    m.AddOnRewardedAdLoadedEventListener(
        [&](const std::string&, const AdArgs&) {
            ++heard;
            offThread |= std::this_thread::get_id() != mainThread;
        },
        0);
    std::thread network([&] {
        // The count goes up only after the events are raised, so once the main loop reads 2000,
        // all of them have been handed over.
        for (; raised < 2000; ++raised) {
            fake.OnRewardedAdLoadedEvent.Raise("r0");
            fake.OnInterstitialLoadFailedEvent.Raise("inter", 5);
            std::this_thread::yield();
        }
    });
    while (raised < 2000) Step(); // frames run while the events come in
    // After the join nothing more can be raised, and one further frame delivers what was still
    // queued.
    network.join();
    Step();
    EXPECT_EQ(heard, 2000);
    EXPECT_FALSE(offThread);

    // An event handed over in the frame the manager goes away arrives once it is gone.
    Spawn("Closer", [&](SceneObject& o) {
        // The hook runs after this frame's queue was drained, so the event waits for the next
        // frame, by which time the manager is destroyed. Joining the thread makes sure the event
        // is queued before the Destroy call.
        o.AddComponent<FrameHook>([&] {
            std::thread([&] { fake.OnRewardedAdLoadedEvent.Raise("r0"); }).join();
            scene().Destroy(m.GetObject());
        });
    });
    Step(3);
    // The late event does not raise this count, so equality means the listener did not hear it.
    EXPECT_EQ(heard, raised.load());
    // The late event was still taken off the queue, not left waiting.
    EXPECT_EQ(engine.GetDispatcher().Pending(), 0u);
}
