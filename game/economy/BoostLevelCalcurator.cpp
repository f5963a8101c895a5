/*
 * Gives the upgrade level back unchanged as a float, so level 7 reads 7.
 */
#include "game/economy/BoostLevelCalcurator.h"

float BoostLevelCalcurator::Calc(int level) const { return static_cast<float>(level); }
