// The coins earned by the current play: set from the flight distance and the coin-rate level when
// the flight ends, banked and cleared when the player goes on. The reward of a result on screen
// is also in the store (PENDING_COIN_REWARD) until it is banked, so a run that ends on the
// result screen loses nothing: the next start banks it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/reactive/ReactiveValue.h"

#include <memory>
#include <string>

class PlayerLevel;
class RewardCoinRateCalcurator;

class CoinReward : public Component {
public:
    inline static const std::string PENDING_COIN_REWARD_KEY = "PENDING_COIN_REWARD";

    // Set by the scene.
    int _initCoin = 0; // the reward held after a clear
    Ref<PlayerLevel> _coinLevel;
    Ref<RewardCoinRateCalcurator> _rewardCoinRateCalc;

    CoinReward();

    int Value() const { return _coinRP->Value(); }
    // The current holder as a stream: the current reward at once, then each change. A clear
    // puts a new holder in place and ends every subscription taken before it, so each play
    // subscribes afresh after the clear.
    Observable<int> OnValueChanged() const { return _coinRP->AsObservable(); }

    // The stored reward of a result not banked yet; 0 when there is none.
    int Unbanked() const;

    // A new holder with _initCoin, and no unbanked reward left in the store. The banker runs it
    // in the transaction that adds the reward to the balance.
    void Clear();
    // Replaces the reward (never adds): rate x distance x 10 in floats, truncated toward zero.
    // The reward is stored as unbanked at once.
    void AddCoinRewardByDistance(float distance);

private:
    std::unique_ptr<ReactiveValue<int>> _coinRP;
};
