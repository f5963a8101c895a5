// The score post on the game scene: one post-score event per finished play, with the play's
// distance, the play count that already counts it and the three upgrade levels.
#include "tests/game/gameflow/GameSceneFixture.h"

#include "tests/support/RecordingAnalytics.h"

namespace {
class ScorePostTest : public GameSceneTest {
protected:
    // An earlier run left 7 plays and bought some levels.
    ScorePostTest()
        : GameSceneTest([](PrefsStore& s) {
              s.SetInt("PLAY_TIMES", 7);
              s.SetInt(GameSceneKeys::SPIN_LEVEL, 3);
              s.SetInt(GameSceneKeys::FUEL_LEVEL, 2);
              s.SetInt(GameSceneKeys::COIN_LEVEL, 4);
          }) {}

    // The weapon set down at `metres` as if thrown there; returns the play's distance.
    float PlayTo(float metres) {
        std::vector<float> ended;
        Player().OnPlayEnded.push_back([&](float distance, bool) { ended.push_back(distance); });
        ThrowedObject& weapon = *TheThrower().WeaponInstance();
        weapon.GetTransform().SetParent(nullptr);
        weapon.GetTransform().SetPosition({0, 0, metres * GameSceneLayout::UNITS_PER_METRE});
        for (auto& handler : TheThrower().OnThrowedWeapon) handler(weapon);
        EXPECT_TRUE(StepUntil([&] { return !ended.empty(); }, 300));
        return ended.empty() ? -1 : ended[0];
    }

    static std::vector<AnalyticsParameter> Expected(float distance, int64_t playTimes) {
        return {{"score", static_cast<double>(distance)},
                {"play_times", playTimes},
                {"spin", int64_t{3}},
                {"boost", int64_t{2}},
                {"coin", int64_t{4}}};
    }

    RecordingAnalytics analytics;
    AnalyticsServices::Scope installed{analytics};
};
} // namespace

TEST_F(ScorePostTest, EachFinishedPlayPostsOneScoreEventCountingItself) {
    const float first = PlayTo(12.5f);
    Step(300);
    ASSERT_EQ(analytics.events.size(), 1u) << "one event per play";
    EXPECT_EQ(analytics.events[0].name, "post_score");
    EXPECT_EQ(analytics.events[0].parameters, Expected(first, 8));

    Sequencer().ClickNext();
    Step();
    const float second = PlayTo(30.25f);
    ASSERT_EQ(analytics.events.size(), 2u);
    EXPECT_EQ(analytics.events[1].parameters, Expected(second, 9));
    EXPECT_FLOAT_EQ(second, 30.25f);
}
