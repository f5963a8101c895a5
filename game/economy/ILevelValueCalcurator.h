// A value curve: turns an upgrade level into the number its button shows (and, for the coin
// rate, the multiplier the reward uses).
#pragma once

#include "engine/core/Component.h"

class ILevelValueCalcurator : public Component {
public:
    virtual float Calc(int level) const = 0;

protected:
    ILevelValueCalcurator() = default;
};
