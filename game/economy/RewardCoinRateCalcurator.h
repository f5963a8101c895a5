// The coin-rate curve: the multiplier of a play's reward at a coin level, also shown on the
// coin upgrade's button. Linear: the rate at level 1 plus a fixed rise per level.
#pragma once

#include "game/economy/ILevelValueCalcurator.h"

class RewardCoinRateCalcurator : public ILevelValueCalcurator {
public:
    // Set by the scene.
    float _magnitude = 0.1f; // rate rise per level
    float _first = 1.0f;     // rate at level 1

    float Calc(int level) const override;
};
