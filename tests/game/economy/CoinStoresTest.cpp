// The coin balance, the play count and the play's reward: loaded or defaulted at creation and
// written back at once, every change on disk before the call returns, rewards replaced rather
// than summed, and a clear cutting off earlier subscribers.
#include "game/economy/CoinReward.h"
#include "game/economy/PlayTimes.h"
#include "game/economy/PlayerLevel.h"
#include "game/economy/RewardCoinRateCalcurator.h"
#include "game/economy/TotalCoin.h"

#include "tests/support/CountingPrefsStore.h"
#include "tests/support/SceneTest.h"

#include <limits>

namespace {

// Runs the economy components against an in-test prefs store that counts its writes. The builders
// fill in initial values, keys and references inside the spawn callback, before the components
// load. Tests then compare a component's value with what the store holds, with no frame in
// between, so a delayed write would show. Values put into the store before a builder runs stand
// for an earlier session. The reward is computed from a level and a rate component on the same
// object and starts over with Clear.
constexpr int kMaxInt = std::numeric_limits<int>::max();

} // namespace

class CoinStoresTest : public SceneTest {
protected:
    TotalCoin& MakeTotalCoin(int initCoin = 0) {
        TotalCoin* coin = nullptr;
        Spawn("total coin", [&](SceneObject& o) {
            coin = &o.AddComponent<TotalCoin>();
            // Set inside the spawn callback because the value is loaded or defaulted once the
            // callback has returned; assigned later, it would come too late for an empty store.
            coin->_initCoin = initCoin;
        });
        return *coin;
    }
    PlayTimes& MakePlayTimes(int initPlayTimes = 0) {
        PlayTimes* times = nullptr;
        Spawn("play times", [&](SceneObject& o) {
            times = &o.AddComponent<PlayTimes>();
            times->_initPlayTimes = initPlayTimes;
        });
        return *times;
    }
    // The reward with its coin level (key "COIN_LEVEL") and the default rate curve.
    CoinReward& MakeReward(int initCoin = 0) {
        CoinReward* reward = nullptr;
        Spawn("reward", [&](SceneObject& o) {
            auto& level = o.AddComponent<PlayerLevel>();
            // The key has to be in place before the level loads. The three components share one
            // object, so destroying the reward's object removes its level and rate too.
            level.PlayerLevelKey = "COIN_LEVEL";
            auto& rate = o.AddComponent<RewardCoinRateCalcurator>();
            reward = &o.AddComponent<CoinReward>();
            reward->_initCoin = initCoin;
            reward->_coinLevel = level;
            reward->_rewardCoinRateCalc = rate;
        });
        return *reward;
    }

    CountingPrefsStore store;
    Prefs::Scope scope{store};
};

TEST_F(CoinStoresTest, EmptyStoreGivesTheSceneDefaultsAndWritesThemAtCreation) {
    auto& coin = MakeTotalCoin(150);
    auto& times = MakePlayTimes(3);
    EXPECT_EQ(coin.Value(), 150);
    EXPECT_EQ(times.Value(), 3);
    EXPECT_EQ(store.GetInt(TotalCoin::TOTAL_COIN_KEY, -1), 150);
    EXPECT_EQ(store.GetInt(PlayTimes::PLAY_TIMES_KEY, -1), 3);
    // Pinned as literals: a renamed key would leave balances already saved under the old one
    // unread.
    EXPECT_EQ(TotalCoin::TOTAL_COIN_KEY, "TOTAL_COIN");
    EXPECT_EQ(PlayTimes::PLAY_TIMES_KEY, "PLAY_TIMES");
}

TEST_F(CoinStoresTest, StoredValuesWinAndCarryOverToTheNextRun) {
    store.SetInt("TOTAL_COIN", 40);
    store.SetInt("PLAY_TIMES", 9);
    auto& coin = MakeTotalCoin(150);
    auto& times = MakePlayTimes(3);
    EXPECT_EQ(coin.Value(), 40);
    EXPECT_EQ(times.Value(), 9);

    coin.AddCoin(25);
    times.Add();
    // Written before the calls returned, not at some later point.
    EXPECT_EQ(store.GetInt("TOTAL_COIN"), 65);
    EXPECT_EQ(store.GetInt("PLAY_TIMES"), 10);

    // Destroying and creating again stands for a restart. Only `store` carries over, so 40 + 25 =
    // 65 has to come from there.
    scene().Destroy(coin.GetObject());
    scene().Destroy(times.GetObject());
    Step();
    EXPECT_EQ(MakeTotalCoin(150).Value(), 65);
    EXPECT_EQ(MakePlayTimes(3).Value(), 10);
}

TEST_F(CoinStoresTest, BalanceChangesNotifyAndWriteOnlyWhenTheValueChanges) {
    auto& coin = MakeTotalCoin(100);
    std::vector<int> seen;
    coin.OnValueChanged().Subscribe([&](int v) { seen.push_back(v); });
    const int writesAfterCreation = store.writes;

    coin.AddCoin(0);
    EXPECT_EQ(store.writes, writesAfterCreation);
    coin.AddCoin(-36); // a purchase
    coin.SetCoin(5);
    coin.SetCoin(5);
    // Subscribing delivers the current 100 first, then come 100 - 36 = 64 and 5. AddCoin(0) and
    // the repeated SetCoin(5) cause neither a call nor a write.
    EXPECT_EQ(seen, (std::vector<int>{100, 64, 5}));
    EXPECT_EQ(store.writes, writesAfterCreation + 2);
    EXPECT_EQ(store.GetInt("TOTAL_COIN"), 5);
}

TEST_F(CoinStoresTest, SubscriberTakenBeforeCreationSeesTheLoadedBalance) {
    store.SetInt("TOTAL_COIN", 70);
    std::vector<int> seen;
    Spawn("total coin", [&](SceneObject& o) {
        auto& coin = o.AddComponent<TotalCoin>();
        coin.OnValueChanged().Subscribe([&](int v) { seen.push_back(v); });
    });
    // 0 is what the component holds before loading, delivered on subscribing; 70 follows when the
    // stored balance is loaded.
    EXPECT_EQ(seen, (std::vector<int>{0, 70}));
}

TEST_F(CoinStoresTest, CountsStopAtTheIntRangeInsteadOfWrapping) {
    store.SetInt("TOTAL_COIN", kMaxInt - 5);
    store.SetInt("PLAY_TIMES", kMaxInt);
    auto& coin = MakeTotalCoin();
    auto& times = MakePlayTimes();
    coin.AddCoin(100);
    times.Add();
    EXPECT_EQ(coin.Value(), kMaxInt);
    EXPECT_EQ(times.Value(), kMaxInt);
    // 2147483647 - 2147483648 = -1 fits an int, so nothing is clamped, and the balance has no
    // floor at 0.
    coin.AddCoin(std::numeric_limits<int>::min());
    EXPECT_EQ(coin.Value(), -1);
}

TEST_F(CoinStoresTest, RewardIsRateTimesDistanceTimesTenTruncated) {
    struct Case {
        int level;
        float distance;
        int coins;
    };
    // Level 3 has rate 1.2: 50 * 1.2 * 10 = 600. Level 11 has rate 2: 7 * 2 * 10 = 140. A distance
    // of 1e12 would give 1e13, beyond int, and stops at the maximum.
    const Case cases[] = {
        {1, 12.5f, 125}, {3, 50.0f, 600},     {1, 0.09f, 0}, {1, 9.99f, 99}, // 99.9 is 99, not 100
        {11, 7.0f, 140}, {1, 1e12f, kMaxInt},
    };
    for (const Case& c : cases) {
        store.SetInt("COIN_LEVEL", c.level);
        auto& reward = MakeReward();
        reward.AddCoinRewardByDistance(c.distance);
        EXPECT_EQ(reward.Value(), c.coins) << "level " << c.level << ", distance " << c.distance;
        scene().Destroy(reward.GetObject());
        Step();
    }
}

TEST_F(CoinStoresTest, SecondRewardReplacesTheFirst) {
    auto& reward = MakeReward();
    EXPECT_EQ(reward.Value(), 0);
    reward.AddCoinRewardByDistance(30);
    reward.AddCoinRewardByDistance(12.5f);
    EXPECT_EQ(reward.Value(), 125);
}

TEST_F(CoinStoresTest, ClearEndsEarlierSubscriptionsAndHoldsTheInitialReward) {
    auto& reward = MakeReward(7);
    EXPECT_EQ(reward.Value(), 0); // constructed holding 0, not the initial reward
    std::vector<int> before;
    (void)reward.OnValueChanged().Subscribe([&](int v) { before.push_back(v); });
    reward.AddCoinRewardByDistance(12.5f);

    reward.Clear();
    EXPECT_EQ(reward.Value(), 7);
    std::vector<int> after;
    (void)reward.OnValueChanged().Subscribe([&](int v) { after.push_back(v); });
    reward.AddCoinRewardByDistance(3);

    // The old subscription is cut before the value becomes 7, so `before` ends at 125. A new
    // subscriber starts with that 7 and then gets 3 * 10 = 30.
    EXPECT_EQ(before, (std::vector<int>{0, 125}));
    EXPECT_EQ(after, (std::vector<int>{7, 30}));
}

TEST_F(CoinStoresTest, ClearFromInsideARewardHandlerIsSafe) {
    auto& reward = MakeReward(2);
    std::vector<int> seen;
    (void)reward.OnValueChanged().Subscribe([&](int v) {
        if (v > 100) reward.Clear();
    });
    (void)reward.OnValueChanged().Subscribe([&](int v) { seen.push_back(v); });
    reward.AddCoinRewardByDistance(12.5f);
    EXPECT_EQ(reward.Value(), 2);
    // Clear runs while 125 is still being delivered: the second subscriber gets that 125, but not
    // the 2 that Clear sets.
    EXPECT_EQ(seen, (std::vector<int>{0, 125}));
}
