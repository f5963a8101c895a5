#include "game/economy/TotalCoin.h"

#include "engine/prefs/PrefsStore.h"
#include "game/economy/Counts.h"

void TotalCoin::Awake() {
    _totalCoinRP.SetValue(Read());
    // Delivers the loaded balance at once, so the key exists from the first run on.
    _totalCoinRP.Subscribe([this](int coin) { Write(coin); }).AddTo(*this);
}

void TotalCoin::AddCoin(int coin) { _totalCoinRP.SetValue(counts::Add(Value(), coin)); }

void TotalCoin::SetCoin(int coin) { _totalCoinRP.SetValue(coin); }

int TotalCoin::Read() { return Prefs::Of(GetEngine()).GetInt(TOTAL_COIN_KEY, _initCoin); }

void TotalCoin::Write(int coin) { Prefs::Of(GetEngine()).SetInt(TOTAL_COIN_KEY, coin); }
