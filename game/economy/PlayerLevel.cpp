/*
 * Holds the single explicit instantiation that the header's extern template declaration relies on.
 */
#include "game/economy/PlayerLevel.h"

template class IPlayerLevel<NeedCoinCalcurator>;
