/*
 * Hands the level back unchanged as a float: level 7 gives 7.0.
 */
#include "game/economy/SpinLevelCalcurator.h"

float SpinLevelCalcurator::Calc(int level) const { return static_cast<float>(level); }
