/*
 * Makes one subscription at Awake, tied to this component, so nothing here polls: each balance
 * value is pushed straight into the counter's animation.
 */
#include "game/economy/TotalCoinApplyer.h"

#include "engine/core/Assert.h"
#include "engine/reactive/Subscription.h"
#include "game/economy/TotalCoin.h"
#include "game/views/TotalCoinText.h"

void TotalCoinApplyer::Awake() {
    SF_ASSERT(_totalCoin && _totalCoinText, "the coin counter binding is not wired by the scene");
    _totalCoin->OnValueChanged()
        .Subscribe([this](int coin) {
            // The counter may be destroyed before this binding.
            if (TotalCoinText* text = _totalCoinText.Get()) text->SetCountAnimated(coin);
        })
        .AddTo(*this);
}
