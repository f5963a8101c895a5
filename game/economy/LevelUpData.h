// The records a level-up hands to its listeners: the level reached, and how it was paid for.
// Listeners get them shared and may keep them.
#pragma once

#include <memory>

struct LevelUpData {
    explicit LevelUpData(int level) : Level(level) {}
    virtual ~LevelUpData() = default;

    int Level = 0; // the level this level-up reached
};

// Bought with coins.
struct LevelUpWithCoin : LevelUpData {
    LevelUpWithCoin(int level, int coinNeeded) : LevelUpData(level), CoinNeeded(coinNeeded) {}

    int CoinNeeded = 0; // the coins paid
};

// Granted for a watched rewarded ad.
struct LevelUpWithReward : LevelUpData {
    using LevelUpData::LevelUpData;
};

using LevelUpRecord = std::shared_ptr<const LevelUpData>;
