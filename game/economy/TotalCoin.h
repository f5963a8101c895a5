// The player's coin balance, kept in the preference store under "TOTAL_COIN": plays add to it,
// level-ups spend from it, the coin counter shows it. Every change is on disk before the call
// that made it returns.
#pragma once

#include "engine/core/Component.h"
#include "engine/reactive/ReactiveValue.h"

#include <string>

class TotalCoin : public Component {
public:
    inline static const std::string TOTAL_COIN_KEY = "TOTAL_COIN";

    // Set by the scene.
    int _initCoin = 0; // the balance of a first run

    int Value() const { return _totalCoinRP.Value(); }
    // The current balance at once, then every change.
    const ReactiveValue<int>& OnValueChanged() const { return _totalCoinRP; }

    // A negative amount spends; nothing stops the balance going below 0, so spenders check
    // first. Stops at the int range rather than wrapping.
    void AddCoin(int coin);
    void SetCoin(int coin);

protected:
    void Awake() override;

private:
    int Read();
    void Write(int coin);

    ReactiveValue<int> _totalCoinRP;
};
