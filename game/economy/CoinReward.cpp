/*
 * Turns a flight distance into a coin reward, kept in a reactive holder for watchers and mirrored
 * in the preference store until it is cleared.
 */
#include "game/economy/CoinReward.h"

#include "engine/core/Assert.h"
#include "engine/prefs/PrefsStore.h"
#include "game/economy/Counts.h"
#include "game/economy/PlayerLevel.h"
#include "game/economy/RewardCoinRateCalcurator.h"

// Starts at 0, since _initCoin is set by the scene later and applies from the first Clear on.
CoinReward::CoinReward() : _coinRP(std::make_unique<ReactiveValue<int>>(0)) {}

int CoinReward::Unbanked() const {
    return Prefs::Of(GetEngine()).GetInt(PENDING_COIN_REWARD_KEY, 0);
}

void CoinReward::Clear() {
    _coinRP = std::make_unique<ReactiveValue<int>>(_initCoin);
    // Zeroes only an existing key, so a clear before any reward does not create one.
    if (Prefs::Of(GetEngine()).HasKey(PENDING_COIN_REWARD_KEY))
        Prefs::Of(GetEngine()).SetInt(PENDING_COIN_REWARD_KEY, 0);
}

void CoinReward::AddCoinRewardByDistance(float distance) {
    SF_ASSERT(_coinLevel && _rewardCoinRateCalc, "the coin reward is not wired by the scene");
    const int level = _coinLevel->Level();
    const float rate = _rewardCoinRateCalc->Calc(level);
    const float scaled = rate * distance;
    const float reward = scaled * 10.0f;
    // A rate of 1.5 over a distance of 12.39 gives 185.85, kept as 185; the store then gets this
    // same truncated number.
    _coinRP->SetValue(counts::Truncate(reward));
    Prefs::Of(GetEngine()).SetInt(PENDING_COIN_REWARD_KEY, Value());
}
