// The level component of each of the three upgrades (spin, fuel, coin rate), with the linear
// cost curve.
#pragma once

#include "game/economy/IPlayerLevel.h"
#include "game/economy/NeedCoinCalcurator.h"

class PlayerLevel : public IPlayerLevel<NeedCoinCalcurator> {};

extern template class IPlayerLevel<NeedCoinCalcurator>;
