// The coins earned by the current play, not persisted: set from the flight distance and the
// coin-rate level when the flight ends, banked and cleared when the player goes on.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/reactive/ReactiveValue.h"

#include <memory>

class PlayerLevel;
class RewardCoinRateCalcurator;

class CoinReward : public Component {
public:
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

    // A new holder with _initCoin.
    void Clear();
    // Replaces the reward (never adds): rate x distance x 10 in floats, truncated toward zero.
    void AddCoinRewardByDistance(float distance);

private:
    std::unique_ptr<ReactiveValue<int>> _coinRP;
};
