// The top of the game scene: it makes the first play when the scene starts and, at each press
// of the result panel's next button, banks the play's coins and makes the following one. A
// result's reward that a previous run left unbanked (it ended on the result screen) is banked
// once when the scene starts. A play
// is one copy of the game player template wired to a fresh stage; the previous copy is
// destroyed whenever a new one is made.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "game/gameflow/GamePlayer.h"

class CoinReward;
class ResultView;
class TotalCoin;

class GameSequencer : public Component {
public:
    // Set by the scene: the game player template (never played itself), the result panel whose
    // next button this listens to, the play's reward and the persisted coin total.
    Template _gamePlayerPref;
    Ref<ResultView> _resultView;
    Ref<CoinReward> _coinReward;
    Ref<TotalCoin> _totalCoin;

    // What a tap on next runs: hide the panel, bank the reward, clear it, make the next play.
    void ClickNext();
    // Offers an interstitial unless the pacing wait is still running.
    void ShowInterstitialIfCan();
    // The live copy of the current play; null before the first play.
    GamePlayer* GamePlayerInstance() const { return _gPInstance.Get(); }

protected:
    void Start() override;

private:
    void GenerateOnePlay();
    // Adds `coins` to the balance and clears the reward, stored unbanked reward included, in one
    // commit. False when the store could not save (the run stops).
    bool Bank(int coins);

    Ref<GamePlayer> _gPInstance;
};
