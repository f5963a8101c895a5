/*
 * Prices a level-up on a straight line through the price at level 1.
 */
#include "game/economy/NeedCoinCalcurator.h"

#include "game/economy/Counts.h"

int NeedCoinCalcurator::Calc(int level) const {
    // Worked out in 64 bits before clamping; by default level 3 gives 20 + 8 * 2 = 36.
    return counts::Clamped(int64_t{_first} + int64_t{_magnitude} * (int64_t{level} - 1));
}
