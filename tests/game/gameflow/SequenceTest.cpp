// Plays after plays: a fresh stage and exactly one live game player copy each, the templates
// never played, the goal where the course puts it, and the result of a flight at the goal.
#include "tests/game/gameflow/GameSceneFixture.h"

#include "engine/ui/NumberFormat.h"
#include "game/feedback/DistanceMeasure.h"
#include "game/gameflow/Stage.h"
#include "game/scenes/GameScene.h"
#include "game/views/ResultView.h"
#include "game/world/Obstruction.h"
#include "game/world/ObstructionFirm.h"

namespace {
template <class T>
int CountLive(Scene& scene) {
    int n = 0;
    for (auto& o : scene.Objects())
        if (o->ActiveInHierarchy() && !o->IsDestroyed() && o->GetComponent<T>()) ++n;
    return n;
}

int Broken(Stage& stage) {
    int n = 0;
    for (auto* o : stage.GetObject().GetComponentsInChildren<Obstruction>(true))
        n += o->IsCrashed();
    for (auto* o : stage.GetObject().GetComponentsInChildren<ObstructionFirm>(true))
        n += o->IsCrashed();
    return n;
}
} // namespace

TEST_F(GameSceneTest, EachPlayGetsAFreshStageAndOneLiveGamePlayer) {
    EXPECT_EQ(CountLive<GamePlayer>(scene()), 1);
    EXPECT_EQ(CountLive<Stage>(scene()), 1);

    Throw(200);
    ASSERT_TRUE(StepUntil([&] {
        return Broken(*StageManager::Instance(engine.GetScene())->StageInstance()) > 0;
    })) << "a full-speed throw breaks an obstruction on the centre line";
    Ref<GamePlayer> first = Sequencer().GamePlayerInstance();
    Ref<Stage> firstStage = StageManager::Instance(engine.GetScene())->StageInstance();

    Sequencer().ClickNext();
    EXPECT_TRUE(first) << "the old copy goes at the end of the frame";
    Step();
    EXPECT_FALSE(first);
    EXPECT_FALSE(firstStage);
    EXPECT_EQ(CountLive<GamePlayer>(scene()), 1);
    EXPECT_EQ(CountLive<Stage>(scene()), 1);
    EXPECT_EQ(Broken(*StageManager::Instance(engine.GetScene())->StageInstance()), 0);
    EXPECT_FALSE(Sequencer()._gamePlayerPref.object->ActiveSelf());
    EXPECT_FALSE(StageManager::Instance(engine.GetScene())->_stages[0].object->ActiveSelf());

    // The new copy is a play of its own: its thrower holds a fresh weapon and spins from rest.
    EXPECT_EQ(TheThrower().AddedFrameCount(), 0.0f);
    EXPECT_FALSE(Thrown());
}

// Each play binds its reward text to the scene-wide result view; the reward's reset at next
// ends the last play's binding, which must not stay on the view as a destroy callback.
TEST_F(GameSceneTest, HundredPlaysLeaveNoDestroyCallbackOnTheResultView) {
    SceneObject& view = Sequencer()._resultView->GetObject();
    Sequencer().ClickNext();
    Step();
    const size_t settled = view.DestroyCallbackCount();
    for (int play = 0; play < 100; ++play) {
        Sequencer().ClickNext();
        Step();
    }
    EXPECT_EQ(view.DestroyCallbackCount(), settled);
}

TEST_F(GameSceneTest, GenerateTwiceLeavesOneStageWhoseGoalStaysPut) {
    StageManager& stages = *StageManager::Instance(engine.GetScene());
    stages.Generate(0);
    Stage* stage = stages.Generate(0);
    Step();
    EXPECT_EQ(CountLive<Stage>(scene()), 1);

    const DistanceMeasure& measure = *Player()._distanceMeasuring;
    EXPECT_FLOAT_EQ(measure.PositionToDistance(stage->GoalPosition()),
                    GameSceneLayout::GOAL_METRES);
    stage->_goal->GetTransform().SetPosition({0, 0, 1});
    Step();
    EXPECT_FLOAT_EQ(measure.PositionToDistance(stage->GoalPosition()),
                    GameSceneLayout::GOAL_METRES);
}

TEST_F(GameSceneTest, FlightEndingAtTheGoalClearsTheStageAndOneShortDoesNot) {
    struct Case {
        float metres;
        bool cleared;
    };
    for (Case c : {Case{GameSceneLayout::GOAL_METRES, true},
                   Case{GameSceneLayout::GOAL_METRES - 0.25f, false}}) {
        SCOPED_TRACE(c.metres);
        Sequencer().ClickNext();
        Step();
        std::vector<std::pair<float, bool>> ended;
        Player().OnPlayEnded.push_back(
            [&](float distance, bool cleared) { ended.emplace_back(distance, cleared); });
        // The weapon in hand, set down at the distance and held there, as if thrown.
        ThrowedObject& weapon = *TheThrower().WeaponInstance();
        weapon.GetTransform().SetParent(nullptr);
        weapon.GetTransform().SetPosition({0, 0, c.metres * GameSceneLayout::UNITS_PER_METRE});
        for (auto& handler : TheThrower().OnThrowedWeapon) handler(weapon);
        ASSERT_TRUE(StepUntil([&] { return !ended.empty(); }, 300));
        EXPECT_FLOAT_EQ(ended[0].first, c.metres);
        EXPECT_EQ(ended[0].second, c.cleared);
        ResultView& result = *Sequencer()._resultView;
        EXPECT_TRUE(result.GetObject().ActiveSelf());
        EXPECT_EQ(result._stageClearObject->ActiveSelf(), c.cleared);
        EXPECT_EQ(result._distanceText->GetText(), FormatF2(c.metres) + " m");
        Step(300);
        EXPECT_EQ(ended.size(), 1u) << "measuring ends once";
    }
}
