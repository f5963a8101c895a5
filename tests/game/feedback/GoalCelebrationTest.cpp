// The goal on the game scene: the banner carries the goal distance; a flight past the goal
// celebrates it once (confetti at the gate, "GOAL!" for a moment), a short one not at all.
#include "game/feedback/GoalCelebration.h"

#include "engine/fx/ParticleEffect.h"
#include "game/feedback/DistanceMeasure.h"
#include "game/gameflow/Stage.h"
#include "game/scenes/Effects.h"
#include "game/views/WorldLabel.h"
#include "game/world/OneshotAnimatedObject.h"
#include "tests/game/gameflow/GameSceneFixture.h"

namespace {
// Upgraded, so a boosted throw goes well past the goal.
void Upgraded(PrefsStore& s) {
    s.SetInt(GameSceneKeys::SPIN_LEVEL, 30);
    s.SetInt(GameSceneKeys::FUEL_LEVEL, 30);
}

class GoalCelebrationTest : public GameSceneTest {
protected:
    explicit GoalCelebrationTest(bool upgraded = true)
        : GameSceneTest(upgraded ? Upgraded : std::function<void(PrefsStore&)>{}) {}
    GoalCelebration& Goal() { return *scene().FindFirstActive<GoalCelebration>(); }
    // Live "GOAL!" overlays (copies, not the hidden template).
    int GoalTexts() {
        int n = 0;
        for (const auto& o : scene().Objects())
            n += o->Name() == "GoalText" && o->ActiveInHierarchy() && !o->IsDestroyed();
        return n;
    }
    // Flies with the finger down (boosting) until the play ends; the most "GOAL!"s at once.
    int FlyToTheEnd(bool boost) {
        bool ended = false;
        Player().OnPlayEnded.push_back([&](double, bool) { ended = true; });
        Throw(200);
        if (boost) finger.Press(270, 300);
        int most = 0;
        for (int i = 0; i < 20000 && !ended; ++i) {
            Step();
            most = std::max(most, GoalTexts());
            if (Goal().Celebrations() == 1 && confettiAtGoal < 0)
                confettiAtGoal = static_cast<int>(
                    Player().GetStage()->_goal->GetComponentsInChildren<ParticleEffect>().size());
        }
        EXPECT_TRUE(ended);
        return most;
    }
    int confettiAtGoal = -1; // bursts under the gate in the frame of the celebration
};
class ShortFlightTest : public GoalCelebrationTest {
protected:
    ShortFlightTest() : GoalCelebrationTest(false) {}
};
} // namespace

TEST_F(GoalCelebrationTest, AFlightPastTheGoalCelebratesItOnce) {
    EXPECT_EQ(GoalCelebration::BannerText(50), "50 m");
    EXPECT_EQ(GoalCelebration::BannerText(12.5), "12.50 m");
    WorldLabel* banner = Goal()._banner.Get();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->_text->GetText(), "50 m");
    EXPECT_EQ(banner->Target(), Player().GetStage()->_goal.Get());

    EXPECT_EQ(FlyToTheEnd(true), 1) << "one GOAL! at a time";
    EXPECT_GT(scene().FindFirstActive<DistanceMeasure>()->Distance(), Goal().GoalDistance());
    EXPECT_DOUBLE_EQ(Goal().GoalDistance(), 50);
    EXPECT_EQ(Goal().Celebrations(), 1);
    EXPECT_EQ(confettiAtGoal, effects::CONFETTI_COLOURS) << "confetti bursts at the gate";
    Step(120);
    EXPECT_EQ(GoalTexts(), 0) << "GOAL! shows for a moment";
}

TEST_F(ShortFlightTest, AFlightShortOfTheGoalCelebratesNothing) {
    EXPECT_EQ(FlyToTheEnd(false), 0);
    EXPECT_LT(scene().FindFirstActive<DistanceMeasure>()->Distance(), 50);
    EXPECT_EQ(Goal().Celebrations(), 0);
}
