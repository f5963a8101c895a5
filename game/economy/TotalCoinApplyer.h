// Drives the coin counter from the coin balance: the counter animates to every balance,
// starting at scene start with a count from 0 up to the stored balance.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class TotalCoin;
class TotalCoinText;

class TotalCoinApplyer : public Component {
public:
    // Set by the scene.
    Ref<TotalCoin> _totalCoin;
    Ref<TotalCoinText> _totalCoinText;

protected:
    void Awake() override;
};
