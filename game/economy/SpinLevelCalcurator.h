// The value curve of the spin upgrade's button: the level itself.
#pragma once

#include "game/economy/ILevelValueCalcurator.h"

class SpinLevelCalcurator : public ILevelValueCalcurator {
public:
    float Calc(int level) const override;
};
