// The best distance: the first play sets it without a badge, only a longer play beats it, it
// survives a restart under its own key, and it reaches the disk with the result's transaction
// or not at all. On the game scene, a play's result offers its distance.
#include "game/feedback/BestDistance.h"

#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PrefsTransaction.h"
#include "engine/ui/NumberFormat.h"
#include "game/views/ResultView.h"
#include "tests/game/gameflow/GameSceneFixture.h"
#include "tests/support/SceneTest.h"

#include <cmath>
#include <limits>

namespace {
class BestDistanceTest : public SceneTest {
protected:
    BestDistance& Make() { return Spawn("Best").AddComponent<BestDistance>(); }
    MemoryPrefsStore store;
    Prefs::Scope prefs{engine, store};
};
} // namespace

TEST_F(BestDistanceTest, TheFirstPlaySetsItAndOnlyALongerOneBeatsIt) {
    BestDistance& best = Make();
    EXPECT_FALSE(best.Best());
    EXPECT_FALSE(store.HasKey(BestDistance::BEST_DISTANCE_KEY)) << "no key before a play ends";
    struct Case {
        double distance;
        bool beats;
        double bestAfter;
    };
    for (Case c : {Case{12.5, false, 12.5}, Case{12.5, false, 12.5}, Case{11, false, 12.5},
                   Case{30.25, true, 30.25}, Case{0, false, 30.25}}) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(best.Offer(c.distance), c.beats);
        EXPECT_EQ(best.IsNewBest(), c.beats);
        EXPECT_DOUBLE_EQ(*best.Best(), c.bestAfter);
        EXPECT_FLOAT_EQ(store.GetFloat(BestDistance::BEST_DISTANCE_KEY), c.bestAfter);
    }
    // A run after this one starts from the kept best.
    EXPECT_DOUBLE_EQ(*Make().Best(), 30.25);
}

TEST_F(BestDistanceTest, NoThrowGivesANonFiniteOrNegativeBest) {
    for (float stored : {std::numeric_limits<float>::quiet_NaN(), -3.0f}) {
        store.SetFloat(BestDistance::BEST_DISTANCE_KEY, stored);
        BestDistance& best = Make();
        EXPECT_FALSE(best.Best());
        EXPECT_FALSE(best.Offer(std::nan(""))) << "nor does a distance that is not a number";
        EXPECT_FALSE(best.Offer(5)) << "the first real best after it has nothing to beat";
        EXPECT_DOUBLE_EQ(*best.Best(), 5);
    }
}

TEST_F(BestDistanceTest, ItCommitsWithTheTransactionAroundIt) {
    BestDistance& best = Make();
    {
        PrefsTransaction result(store);
        store.SetInt("PLAY_TIMES", 1);
        best.Offer(20);
        // Left without a commit: a kill before the result reached the disk.
    }
    EXPECT_FALSE(store.HasKey(BestDistance::BEST_DISTANCE_KEY));
    EXPECT_FALSE(store.HasKey("PLAY_TIMES"));
    {
        PrefsTransaction result(store);
        store.SetInt("PLAY_TIMES", 1);
        best.Offer(21);
        ASSERT_TRUE(result.Commit());
    }
    EXPECT_FLOAT_EQ(store.GetFloat(BestDistance::BEST_DISTANCE_KEY), 21);
    EXPECT_EQ(store.GetInt("PLAY_TIMES"), 1);
}

namespace {
class BestOnTheGameSceneTest : public GameSceneTest {
protected:
    BestOnTheGameSceneTest()
        : GameSceneTest([](PrefsStore& s) { s.SetFloat(BestDistance::BEST_DISTANCE_KEY, 1); }) {}
};
} // namespace

TEST_F(BestOnTheGameSceneTest, APlayBeyondTheBestShowsTheBadgeAndKeepsItsDistance) {
    BestDistance* best = scene().FindFirstActive<BestDistance>();
    ASSERT_NE(best, nullptr);
    ASSERT_DOUBLE_EQ(*best->Best(), 1);
    double ended = -1;
    Player().OnPlayEnded.push_back([&](double distance, bool) { ended = distance; });
    Throw(200);
    ASSERT_TRUE(StepUntil([&] { return ended >= 0; }, 6000));
    ASSERT_GT(ended, 1);
    EXPECT_TRUE(best->IsNewBest());
    EXPECT_FLOAT_EQ(store.GetFloat(BestDistance::BEST_DISTANCE_KEY), static_cast<float>(ended));
    ResultView* result = Sequencer()._resultView.Get();
    ASSERT_TRUE(result->_newBestObject);
    EXPECT_TRUE(result->_newBestObject->ActiveSelf());
    EXPECT_EQ(result->_bestText->GetText(),
              "BEST " + FormatF2(static_cast<double>(static_cast<float>(ended))) + " m");
}
