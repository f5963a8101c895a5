#include "game/economy/RewardCoinRateCalcurator.h"

#include <cstdint>

float RewardCoinRateCalcurator::Calc(int level) const {
    // The difference is taken wide so that no level overflows it, then multiplied as a float.
    const auto steps = static_cast<float>(int64_t{level} - 1);
    return _first + _magnitude * steps;
}
