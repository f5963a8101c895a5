// The social, install-attribution and conversion-data start-ups over their doubles: the calls
// and their order, the return to the foreground, the receiver and its log lines, and which of
// them survive a scene change.
#include "engine/core/SceneObject.h"
#include "game/services/AnalyticsEventSender.h"
#include "game/services/AttributionManager.h"
#include "game/services/ConversionDataScript.h"
#include "game/services/SocialSdkManager.h"
#include "platform/social/LocalSocialSdk.h"
#include "tests/support/RecordingAnalytics.h"
#include "tests/support/RecordingConversionData.h"
#include "tests/support/RecordingInstallAttribution.h"
#include "tests/support/RecordingSocialSdk.h"
#include "tests/support/SceneTest.h"

using ::testing::ElementsAre;
using Call = RecordingInstallAttribution::Call;

namespace {
// Goes both to the component and to the installed scope, and is expected back in the recorded
// calls.
constexpr const char* KEY = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

class StartUpTest : public SceneTest {
protected:
    // The fields are filled in inside the builder callbacks, so they are in place before the first
    // frame, when the recorded calls use them. The flag reaches only the conversion component.
    void SpawnAll(bool getConversionData) {
        Spawn("AnalyticsEventSender",
              [](SceneObject& o) { o.AddComponent<AnalyticsEventSender>(); });
        Spawn("SocialSdkManager", [](SceneObject& o) { o.AddComponent<SocialSdkManager>(); });
        Spawn("AttributionManager",
              [](SceneObject& o) { o.AddComponent<AttributionManager>().API_KEY = KEY; });
        Spawn("ConversionDataScript", [&](SceneObject& o) {
            ConversionDataScript& c = o.AddComponent<ConversionDataScript>();
            c.devKey = "DEV";
            c.appID = "APP";
            c.isDebug = true;
            c.getConversionData = getConversionData;
        });
    }

    RecordingAnalytics analytics;
    RecordingSocialSdk social;
    RecordingInstallAttribution attribution;
    RecordingConversionData conversion;
    // The scopes come after the doubles they install, so on destruction each one is withdrawn
    // before its double goes.
    AnalyticsServices::Scope analyticsScope{analytics};
    SocialSdks::Scope socialScope{social};
    InstallAttributions::Scope attributionScope{attribution, KEY};
    ConversionDatas::Scope conversionScope{conversion, {}};
};
} // namespace

TEST_F(StartUpTest, EachStartsInItsOrderAndThreeOfThemSurviveASceneChange) {
    SpawnAll(true);
    EXPECT_THAT(social.calls, ElementsAre("Init")) << "at creation, before the first frame";
    Step();
    EXPECT_THAT(attribution.calls, ElementsAre(Call{"GetInstance", KEY}, Call{"Connect", KEY}));
    EXPECT_THAT(conversion.calls,
                ElementsAre("SetDebugLogging true", "Init DEV APP receiver", "Start"));
    // No frame is stepped before the next check, so the activation has to come straight from the
    // completion callback.
    social.FinishInit(true);
    EXPECT_THAT(social.calls, ElementsAre("Init", "ActivateApp"));
    // The event sender is only a channel here: none of the start-ups posts an event of its own.
    EXPECT_TRUE(analytics.events.empty());

    scene().RegisterScene("Next", [](Scene&) {});
    scene().LoadScene("Next");
    Step(2);
    EXPECT_NE(scene().FindFirstActive<AnalyticsEventSender>(), nullptr);
    EXPECT_NE(scene().FindFirstActive<SocialSdkManager>(), nullptr);
    EXPECT_NE(scene().FindFirstActive<ConversionDataScript>(), nullptr);
    EXPECT_EQ(scene().FindFirstActive<AttributionManager>(), nullptr) << "stays with its scene";
    // Counted over the whole test, so it also shows that the scene change caused no second
    // connection.
    EXPECT_EQ(attribution.Connects(), 1);
}

TEST_F(StartUpTest, BackToTheForegroundOnlyAttributionConnectsAgain) {
    SpawnAll(true);
    Step();
    social.FinishInit(true);
    // These two lists are copied to be compared whole later, since nothing may be added to them.
    // The attribution list is cleared instead, because its new calls are read on their own.
    const auto socialBefore = social.calls;
    const auto conversionBefore = conversion.calls;
    attribution.calls.clear();

    engine.SendPause(true);
    Step();
    EXPECT_TRUE(attribution.calls.empty()) << "going to the background does nothing";
    engine.SendPause(false);
    Step();
    // The return repeats the full pair of calls from the first start, not just the connection.
    EXPECT_THAT(attribution.calls, ElementsAre(Call{"GetInstance", KEY}, Call{"Connect", KEY}));
    EXPECT_EQ(social.calls, socialBefore);
    EXPECT_EQ(conversion.calls, conversionBefore);
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(StartUpTest, WithoutGetConversionDataTheSdkStartsWithoutAReceiver) {
    SpawnAll(false);
    Step();
    // Only the receiver part of the middle call changes; debug logging and the start are the same
    // as with a receiver.
    EXPECT_THAT(conversion.calls,
                ElementsAre("SetDebugLogging true", "Init DEV APP none", "Start"));
    EXPECT_EQ(conversion.receiver, nullptr);
    // Extra frames give a late receiver operation the chance to show itself.
    Step(10);
    EXPECT_TRUE(conversion.lines.empty()) << "no receiver operation ran";
}

TEST_F(StartUpTest, TheReceiverLogsWhatItGetsUnderEachOperationsLabel) {
    SpawnAll(true);
    Step();
    ASSERT_NE(conversion.receiver, nullptr);
    // Calls the operations directly, as the SDK would. The reference must not be used once the
    // component is destroyed below.
    ConversionDataReceiver& r = *conversion.receiver;
    r.onConversionDataSuccess(R"({"status":"organic"})");
    r.onConversionDataFail("timeout");
    r.onAppOpenAttribution("link");
    r.onAppOpenAttributionFailure("none");
    // Labels differ from the operation names for the two conversion results, while the payloads
    // pass through unchanged, JSON included.
    EXPECT_THAT(conversion.lines,
                ElementsAre(R"(didReceiveConversionData {"status":"organic"})",
                            "didReceiveConversionDataWithError timeout",
                            "onAppOpenAttribution link", "onAppOpenAttributionFailure none"));
    // The SDK outlives the scene: a destroyed receiver leaves it first.
    scene().Destroy(scene().FindFirstActive<ConversionDataScript>()->GetObject());
    // Destruction is given a frame to finish before the receiver is checked.
    Step();
    EXPECT_EQ(conversion.receiver, nullptr);
}

TEST_F(StartUpTest, AnInitialisedSocialSdkOnlyHearsActivationAndAFailedStartIsLeftAlone) {
    Spawn("First", [](SceneObject& o) { o.AddComponent<SocialSdkManager>(); });
    social.FinishInit(false);
    EXPECT_THAT(social.calls, ElementsAre("Init")) << "not initialised: no activation, no retry";

    // Set before the second manager is spawned, because the choice between initialising and merely
    // activating is made at creation. With the SDK already up, the calls hold no second Init.
    social.initialized = true;
    social.calls.clear();
    Spawn("Second", [](SceneObject& o) { o.AddComponent<SocialSdkManager>(); });
    Step();
    EXPECT_THAT(social.calls, ElementsAre("ActivateApp"));
    int managers = 0;
    // Destroyed objects are skipped, so the count of 2 means that the second manager did not
    // remove itself or the first.
    for (auto& o : scene().Objects())
        if (!o->IsDestroyed() && o->GetComponent<SocialSdkManager>()) ++managers;
    EXPECT_EQ(managers, 2) << "its own creation step replaces the duplicate check";
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// Runs the program's local SDK rather than the recording double, on an engine of its own.
TEST(LocalSocialSdk, InitialisationEndsOnTheNextFrameAndActivationsAreCounted) {
    CaptureLog log;
    LocalSocialSdk sdk;
    SocialSdks::Scope installed{sdk};
    // Declared last, so the engine and its scene are torn down while the SDK is still installed
    // and the log still captures.
    Engine engine;
    engine.GetScene().Spawn("Social", [](SceneObject& o) { o.AddComponent<SocialSdkManager>(); });
    EXPECT_FALSE(sdk.IsInitialized());
    EXPECT_EQ(sdk.Activations(), 0);
    // The manager asked for initialisation when it was spawned; this single frame both completes
    // it and delivers the activation that follows.
    engine.RunFrame();
    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_EQ(sdk.Activations(), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Social SDK: app activation reported (1)"));
}
