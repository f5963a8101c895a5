// The value curve of the fuel upgrade's button: the level itself.
#pragma once

#include "game/economy/ILevelValueCalcurator.h"

class BoostLevelCalcurator : public ILevelValueCalcurator {
public:
    float Calc(int level) const override;
};
