// The linear cost curve of an upgrade: the price at level 1 plus a fixed rise per level. Held
// by value in a level component, whose scene sets its coefficients.
#pragma once

#include "game/economy/INeedCoinCalcurator.h"

class NeedCoinCalcurator : public INeedCoinCalcurator {
public:
    // Set by the scene.
    int _magnitude = 8; // price rise per level
    int _first = 20;    // price at level 1

    // Stops at the int range for levels far beyond any play.
    int Calc(int level) const override;
};
