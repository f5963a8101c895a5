// Interstitial pacing over the remote waiting time, and rewards through the integrator.
#include "AdsFixture.h"

#include "engine/core/Time.h"
#include "game/ads/InterstitialTimeKeeper.h"
#include "game/ads/RewardIntegrator.h"
#include "game/services/RemoteConfigDataStore.h"
#include "platform/remoteconfig/ScriptedRemoteConfig.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Steps the engine frame by frame and checks game-time waits and reward callbacks against scripted
// services. PacingTest spawns a data store that takes its waiting time from the scripted remote
// config, then a keeper that is started and polled until its wait ends. RewardTest hands callbacks
// to the integrator and plays the ad network's part through `fake`, whose recorded calls tell
// whether an ad was shown. Order matters: held values and the fetch script are set before the data
// store is spawned, and the ads manager is ready before the integrator.
class PacingTest : public AdsTest {
protected:
    InterstitialTimeKeeper& SpawnKeeper() {
        Spawn("Pacing", [](SceneObject& o) { o.AddComponent<InterstitialTimeKeeper>(); });
        // The scene owns the keeper, so the reference holds only until its object is destroyed.
        // The lookup takes the first active keeper, so a test that spawns a second one has to
        // remove the first.
        return *scene().FindFirstActive<InterstitialTimeKeeper>();
    }
    // Seconds of game time from the call until IsWaiting turns false.
    double WaitLength(InterstitialTimeKeeper& keeper) {
        // Time is counted in whole frames, so the result can run a little past the nominal wait;
        // callers allow two frames of 1/60 s. The 1000 s limit ends the loop when a wait never
        // does, and the comparison then fails instead of the test hanging.
        double start = engine.GetTime().SinceStart();
        keeper.StartTimer();
        while (keeper.IsWaiting() && engine.GetTime().SinceStart() - start < 1000) Step();
        return engine.GetTime().SinceStart() - start;
    }

    ScriptedRemoteConfig remote;
    // Built from `remote`, so it stays below it: members are destroyed in reverse order, which
    // ends the scope while the service still exists.
    RemoteConfigs::Scope remoteInstalled{engine, remote};
};

TEST_F(PacingTest, WaitLastsTheRemoteWaitingTimeOfGameTime) {
    struct Case {
        const char* name;
        double held;    // what the service already holds, < 0 for nothing
        double fetched; // what the start-up fetch brings, < 0 for a failed fetch
        float timeScale;
        const char* logLine;
        double gameSeconds;
    };
    const std::vector<Case> cases = {
        {"default", -1, -1, 1, "StartTimer: 30", 30},
        {"zero", 0, -1, 1, "StartTimer: 0", 0},
        {"fetched", -1, 45, 1, "StartTimer: 45", 45},
        {"slow motion counts game time", -1, -1, 0.1f, "StartTimer: 30", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRemoteConfig service;
        RemoteConfigs::Scope scope{engine, service};
        if (c.held >= 0) service.SetActiveValue("InterstitialWaitingTime", c.held);
        ScriptedRemoteConfig::FetchScript script;
        if (c.fetched >= 0)
            script.values = {{"InterstitialWaitingTime", c.fetched}};
        else
            script.status = LastFetchStatus::Failure;
        service.SetScript(script);
        Spawn("Remote", [](SceneObject& o) { o.AddComponent<RemoteConfigDataStore>(); });
        InterstitialTimeKeeper& keeper = SpawnKeeper();
        EXPECT_TRUE(keeper.IsWaiting()) << "held before the first wait";
        Step();
        service.EndFetchOnOtherThread();
        Step();

        CaptureLog caseLog;
        // At scale 0.1 a wait of 30 game seconds takes about 300 seconds' worth of frames, some
        // 18000 steps. The scale goes back to 1 before the next case.
        engine.GetTime().SetTimeScale(c.timeScale);
        double length = WaitLength(keeper);
        engine.GetTime().SetTimeScale(1);
        EXPECT_TRUE(caseLog.Contains(LogLevel::Info, c.logLine));
        EXPECT_FALSE(keeper.IsWaiting());
        // The zero is exact because WaitLength takes no step when IsWaiting is already false after
        // StartTimer.
        if (c.gameSeconds == 0)
            EXPECT_EQ(length, 0) << "a wait of 0 is over when StartTimer returns";
        else
            EXPECT_NEAR(length, c.gameSeconds, 2.0 / 60);

        // Without this the next case's FindFirstActive could return this case's keeper.
        for (auto& o : scene().Objects()) scene().Destroy(*o);
        Step();
    }
}

TEST_F(PacingTest, AValueFetchedDuringAWaitCountsFromTheNextWait) {
    Spawn("Remote", [](SceneObject& o) { o.AddComponent<RemoteConfigDataStore>(); });
    InterstitialTimeKeeper& keeper = SpawnKeeper();
    Step();
    keeper.StartTimer();
    Step(60 * 10);
    scene().FindFirstActive<RemoteConfigDataStore>()->InterstitialWaitingTime.Value = 45;
    // 600 frames have used up 10 s, and only the rest is measured here. WaitLength would not do,
    // as it calls StartTimer and so begins a new wait.
    double length = 10 + [&] {
        double start = engine.GetTime().SinceStart();
        while (keeper.IsWaiting()) Step();
        return engine.GetTime().SinceStart() - start;
    }();
    EXPECT_NEAR(length, 30, 2.0 / 60);
    EXPECT_NEAR(WaitLength(keeper), 45, 2.0 / 60);
}

TEST_F(PacingTest, AfterTheWaitAnInterstitialIsShownOrAnotherWaitStarts) {
    Spawn("Remote", [](SceneObject& o) { o.AddComponent<RemoteConfigDataStore>(); });
    InterstitialTimeKeeper& keeper = SpawnKeeper();
    MediationManager& ads = ReadyManager();
    WaitLength(keeper);
    ASSERT_FALSE(keeper.IsWaiting());
    auto startTimer = [&] { keeper.StartTimer(); };

    // Leaving the result view with no interstitial loaded: another wait.
    CaptureLog noneReady;
    ads.ShowInterstitial(startTimer, startTimer);
    EXPECT_TRUE(keeper.IsWaiting());
    EXPECT_TRUE(noneReady.Contains(LogLevel::Info, "StartTimer: 30"));
    WaitLength(keeper);

    // With one loaded: shown, and the next play may try again at once.
    fake.SetInterstitialReady("inter", true);
    fake.ClearCalls();
    ads.ShowInterstitial(startTimer, startTimer);
    EXPECT_FALSE(keeper.IsWaiting());
    EXPECT_EQ(fake.CallsOf("ShowInterstitial").size(), 1u);
}

class RewardTest : public AdsTest {
protected:
    RewardIntegrator& Ready() {
        ReadyManager();
        Spawn("Reward", [](SceneObject& o) { o.AddComponent<RewardIntegrator>(); });
        Step();
        return *scene().FindFirstActive<RewardIntegrator>();
    }
};

TEST_F(RewardTest, WithoutAReadyAdTheRewardIsGrantedAtOnce) {
    RewardIntegrator& rewards = Ready();
    int granted = 0;
    rewards.ShowReward([&] { ++granted; });
    EXPECT_EQ(granted, 1);
    EXPECT_THAT(fake.CallsOf("ShowRewardedAd"), IsEmpty());
}

TEST_F(RewardTest, AWatchedAdGrantsOnceOneFrameAfterTheRewardAndOnlyTheLastRequest) {
    RewardIntegrator& rewards = Ready();
    fake.SetRewardedReady("r0", true);
    std::vector<std::string> got;
    rewards.ShowReward([&] { got.push_back("first"); });
    // Marked ready again so that the second request also goes to an ad, not to the immediate grant
    // used when none is ready.
    fake.SetRewardedReady("r0", true);
    rewards.ShowReward(
        [&] { got.push_back("second@" + std::to_string(engine.GetTime().FrameCount())); });
    EXPECT_EQ(fake.CallsOf("ShowRewardedAd r0").size(), 2u);
    Step(2);

    fake.ReportRewardedDisplayed("r0");
    fake.ReportRewardReceived("r0");
    EXPECT_THAT(got, IsEmpty());
    uint64_t nextFrame = engine.GetTime().FrameCount() + 1;
    Step();
    EXPECT_THAT(got, ElementsAre("second@" + std::to_string(nextFrame)));
    fake.ReportRewardedHidden("r0");
    Step(3);
    EXPECT_EQ(got.size(), 1u) << "the hidden event grants nothing";
}

TEST_F(RewardTest, AnAdClosedEarlyGrantsNothing) {
    RewardIntegrator& rewards = Ready();
    fake.SetRewardedReady("r0", true);
    int granted = 0;
    rewards.ShowReward([&] { ++granted; });
    fake.ReportRewardedHidden("r0");
    // A grant comes a frame after its event, so an immediate check would miss a wrong one.
    Step(5);
    EXPECT_EQ(granted, 0);
}

TEST_F(RewardTest, ARewardAfterTheIntegratorsSceneIsGoneReachesNoOne) {
    RewardIntegrator& rewards = Ready();
    fake.SetRewardedReady("r0", true);
    int granted = 0;
    rewards.ShowReward([&] { ++granted; });
    // `rewards` must not be used after this, as its object is going away. The callback captured
    // only `granted`, which outlives it.
    scene().Destroy(rewards.GetObject());
    Step();
    fake.ReportRewardReceived("r0"); // the manager lives on and still hears it
    Step(2);
    EXPECT_EQ(granted, 0);
}
