// The three looks of an upgrade button: inactive (cannot afford, no ad offered), a coin
// purchase, or a level-up offered for watching a rewarded ad.
#pragma once

enum class ButtonState : int {
    Deactive = 0, // not interactable, price panel
    Coin = 1,     // interactable, price panel; a tap buys with coins
    Reward = 2,   // interactable, ad panel; a tap plays a rewarded ad
};
