// Fifty autoplay plays in one process, set up as the executable runs them with the default
// settings: the local ads network on the stepped clock, the bot closing its ads, buying
// upgrades and now and then taking a rewarded level-up, the interstitials paced in game time,
// and the report's new fields checked against what the network put on screen.
#include "app/AdOverlayView.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "game/scenes/GameScene.h"
#include "platform/ads/AdNetworkClock.h"
#include "platform/ads/LocalAdNetwork.h"
#include "tests/support/RecordingHaptics.h"

#include <nlohmann/json.hpp>

#include <sstream>

#include <gtest/gtest.h>

namespace {
constexpr uint64_t SEED = 1;
constexpr int PLAYS = 50;
constexpr double PACING_SECONDS = 30; // the remote waiting time's default

LocalAdNetworkSettings HeadlessAds(const Settings& s) {
    return {.fillRate = static_cast<float>(s.adsFillRate),
            .minLatencySeconds = static_cast<float>(s.adsLatencyMin),
            .maxLatencySeconds = static_cast<float>(s.adsLatencyMax),
            .seed = SEED,
            .steppedClock = true};
}

class AutoplayTest : public ::testing::Test {
protected:
    AutoplayTest() {
        engine.AddSystem<AdNetworkClock>(ads);
        session.emplace(engine, lines);
        session->WatchAds(ads);
        AdOverlayView::InstallTouches(engine, *Input::Current(), ads);
        session->UseBot(SEED);
    }

    MemoryPrefsStore store;
    Prefs::Scope prefs{store};
    RecordingHaptics haptics;
    Haptics::Scope hapticsScope{haptics};
    LocalAdNetwork ads{HeadlessAds(Settings{})};
    AdNetworks::Scope adsScope{ads, ""};
    Engine engine{EngineConfig{.frameDelta = 1.0 / 60.0}};
    std::ostringstream lines;
    std::optional<PlaySession> session;
};
} // namespace

TEST_F(AutoplayTest, InterstitialsComeSometimesNeverInTheFirstThirtySecondsAndTheBotClosesThem) {
    std::vector<double> interstitials; // game seconds since the game scene's first frame
    int rewardedShown = 0;
    int touchesUnderAds = 0;
    std::optional<double> gameStart;
    bool sceneLoaded = false;
    for (int frame = 0; frame < PLAYS * 3000 && session->PlaysDone() < PLAYS; ++frame) {
        const AdOverlayKind before = ads.Snapshot().overlay.kind;
        session->RunFrame();
        const AdOverlayKind after = ads.Snapshot().overlay.kind;
        // The game scene loads at the end of a frame; the next one is its first.
        if (sceneLoaded && !gameStart) gameStart = Time::SinceStart();
        sceneLoaded = engine.GetScene().Name() == GAME_SCENE_NAME;
        if (after != before && after == AdOverlayKind::Interstitial)
            interstitials.push_back(Time::SinceStart() - *gameStart);
        if (after != before && after == AdOverlayKind::Rewarded) ++rewardedShown;
        if (before != AdOverlayKind::None && after != AdOverlayKind::None &&
            session->Finger().IsDown())
            ++touchesUnderAds;
    }
    ASSERT_EQ(session->PlaysDone(), PLAYS);

    ASSERT_FALSE(interstitials.empty()) << "an interstitial after some next";
    EXPECT_LT(interstitials.size(), static_cast<size_t>(PLAYS)) << "but not after every one";
    for (double at : interstitials) EXPECT_GE(at, PACING_SECONDS);
    EXPECT_GT(rewardedShown, 0) << "the bot takes a rewarded level-up now and then";
    EXPECT_EQ(touchesUnderAds, 0);

    // The report tells the same story, play by play, and its lines carry it.
    std::vector<double> reported;
    std::istringstream in(lines.str());
    std::string line;
    for (const PlayRecord& r : session->Report().Records()) {
        ASSERT_TRUE(std::getline(in, line));
        const nlohmann::json json = nlohmann::json::parse(line);
        EXPECT_EQ(json["interstitial_shown"], r.interstitialAt.has_value()) << line;
        EXPECT_EQ(
            json["levels"],
            (nlohmann::json{{"spin", r.spinLevel}, {"fuel", r.fuelLevel}, {"coin", r.coinLevel}}));
        if (r.interstitialAt) reported.push_back(*r.interstitialAt);
    }
    ASSERT_EQ(reported.size(), interstitials.size());
    for (size_t i = 0; i < reported.size(); ++i) EXPECT_DOUBLE_EQ(reported[i], interstitials[i]);

    // Levels only rise, and the last play's are the persisted ones; each level-up, bought or
    // rewarded, gave one haptic impact.
    const auto& records = session->Report().Records();
    for (size_t i = 1; i < records.size(); ++i) {
        EXPECT_GE(records[i].spinLevel, records[i - 1].spinLevel);
        EXPECT_GE(records[i].fuelLevel, records[i - 1].fuelLevel);
        EXPECT_GE(records[i].coinLevel, records[i - 1].coinLevel);
    }
    const PlayRecord& last = records.back();
    EXPECT_EQ(last.spinLevel, store.GetInt(GameSceneKeys::SPIN_LEVEL));
    EXPECT_EQ(last.fuelLevel, store.GetInt(GameSceneKeys::FUEL_LEVEL));
    EXPECT_EQ(last.coinLevel, store.GetInt(GameSceneKeys::COIN_LEVEL));
    EXPECT_GT(last.spinLevel + last.fuelLevel + last.coinLevel, 3) << "the bot bought upgrades";
    EXPECT_EQ(haptics.impacts.size(),
              static_cast<size_t>(last.spinLevel + last.fuelLevel + last.coinLevel - 3));
}
