// Upgrade levels: loaded or defaulted and written back at creation with the "value: " line,
// the price recomputed before the level is written, and the cost and value curves.
#include "game/economy/PlayerLevel.h"
#include "game/economy/BoostLevelCalcurator.h"
#include "game/economy/RewardCoinRateCalcurator.h"
#include "game/economy/SpinLevelCalcurator.h"

#include "engine/prefs/MemoryPrefsStore.h"
#include "tests/support/SceneTest.h"

#include <limits>

class PlayerLevelTest : public SceneTest {
protected:
    // Key and curve are set inside the recipe, which runs before the component's creation step:
    // that step already loads the level under the key and computes the price from the curve.
    PlayerLevel& MakeLevel(const std::string& key, NeedCoinCalcurator curve = {}) {
        PlayerLevel* level = nullptr;
        Spawn(key, [&](SceneObject& o) {
            level = &o.AddComponent<PlayerLevel>();
            level->PlayerLevelKey = key;
            level->needCoinCalcurator = curve;
        });
        return *level;
    }

    // Declared before the scope that takes it, so it is destroyed after the scope.
    MemoryPrefsStore store;
    Prefs::Scope scope{engine, store};
};

TEST_F(PlayerLevelTest, EmptyStoreGivesLevelOneAndPriceTwentyUnderEachOwnKey) {
    auto& spin = MakeLevel("SPIN_LEVEL");
    auto& fuel = MakeLevel("FUEL_LEVEL");
    spin.LevelUp(1);
    EXPECT_EQ(spin.Level(), 2);
    EXPECT_EQ(fuel.Level(), 1);
    EXPECT_EQ(fuel.NeedCoin(), 20);
    EXPECT_EQ(store.GetInt("SPIN_LEVEL"), 2);
    // Nothing raised fuel, so the 1 in the store is the default written back at creation.
    EXPECT_EQ(store.GetInt("FUEL_LEVEL"), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "value: 1"));
}

TEST_F(PlayerLevelTest, StoredLevelSevenLoadsWithPriceSixtyEight) {
    store.SetInt("COIN_LEVEL", 7);
    auto& level = MakeLevel("COIN_LEVEL");
    EXPECT_EQ(level.Level(), 7);
    // Each level above the first adds 8 to the starting 20: 20 + 6 * 8 = 68.
    EXPECT_EQ(level.NeedCoin(), 68);
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Info, "value: 7"}}));
}

TEST_F(PlayerLevelTest, LevelUpRecomputesThePriceBeforeWritingTheLevel) {
    auto& level = MakeLevel("SPIN_LEVEL");
    std::vector<std::pair<int, int>> priceAndStored;
    // Subscribing reports the current value at once, hence the first pair {20, 1}. The handler
    // reads the store at the moment of the notice, so {28, 1} shows the new price going out while
    // the old level is still stored.
    level.OnNeedCoinChanged().Subscribe(
        [&](int price) { priceAndStored.emplace_back(price, store.GetInt("SPIN_LEVEL")); });
    std::vector<int> levels;
    level.OnLevelChanged().Subscribe([&](int v) { levels.push_back(v); });

    level.LevelUp(1);
    EXPECT_EQ(level.Level(), 2);
    EXPECT_EQ(level.NeedCoin(), 28);
    EXPECT_EQ(store.GetInt("SPIN_LEVEL"), 2);
    EXPECT_EQ(priceAndStored, (std::vector<std::pair<int, int>>{{20, 1}, {28, 1}}));
    EXPECT_EQ(levels, (std::vector<int>{1, 2}));

    level.SetLevel(2); // unchanged: no notice, no write
    store.SetInt("SPIN_LEVEL", 0);
    level.SetLevel(5);
    EXPECT_EQ(level.NeedCoin(), 52);
    EXPECT_EQ(store.GetInt("SPIN_LEVEL"), 5);
    // The single 2 in the list shows that SetLevel(2) sent no notice.
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 5}));
}

TEST_F(PlayerLevelTest, SceneValuesReplaceTheDefaults) {
    PlayerLevel* level = nullptr;
    Spawn("fuel", [&](SceneObject& o) {
        level = &o.AddComponent<PlayerLevel>();
        level->PlayerLevelKey = "FUEL_LEVEL";
        level->_initLevel = 3;
        level->needCoinCalcurator._first = 100;
        level->needCoinCalcurator._magnitude = 50;
    });
    // The store is empty, so the level comes from _initLevel, and the price is 100 + 2 * 50 = 200.
    EXPECT_EQ(level->Level(), 3);
    EXPECT_EQ(level->NeedCoin(), 200);
}

TEST(NeedCoinCalcurator, DefaultPriceTable) {
    const int prices[] = {20, 28, 36, 44, 52, 60, 68, 76, 84, 92};
    NeedCoinCalcurator curve;
    for (int level = 1; level <= 10; ++level)
        EXPECT_EQ(curve.Calc(level), prices[level - 1]) << "level " << level;
}

TEST(NeedCoinCalcurator, PriceStopsAtTheIntRange) {
    NeedCoinCalcurator curve;
    // 20 + 8 * (level - 1) lies far outside int at both ends, so the result is held at the nearest
    // limit and does not wrap round to the other sign.
    EXPECT_EQ(curve.Calc(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
    EXPECT_EQ(curve.Calc(std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
}

TEST(LevelValueCalcurators, CurveValues) {
    SpinLevelCalcurator spin;
    BoostLevelCalcurator boost;
    RewardCoinRateCalcurator rate;
    EXPECT_EQ(spin.Calc(3), 3.0f);
    EXPECT_EQ(boost.Calc(3), 3.0f);

    // The rate is 1 + 0.1 * (level - 1) with no floor at level 1: level 0 gives 0.9.
    const std::pair<int, float> rates[] = {{1, 1.0f},  {2, 1.1f},  {3, 1.2f},
                                           {10, 1.9f}, {11, 2.0f}, {0, 0.9f}};
    for (auto [level, expected] : rates)
        EXPECT_FLOAT_EQ(rate.Calc(level), expected) << "level " << level;
    EXPECT_EQ(rate.Calc(3), 1.2f); // exactly the single-precision 1.2

    // The fields are read at Calc, so a change to an existing calculator takes effect: 2 + 4 * 0.5
    // = 4.
    rate._first = 2.0f;
    rate._magnitude = 0.5f;
    EXPECT_EQ(rate.Calc(5), 4.0f);
}
