// A cost curve: the price in coins of the next level-up at a given level.
#pragma once

class INeedCoinCalcurator {
public:
    virtual ~INeedCoinCalcurator() = default;
    virtual int Calc(int level) const = 0;
};
