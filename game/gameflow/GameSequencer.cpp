#include "game/gameflow/GameSequencer.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefsTransaction.h"
#include "game/ads/InterstitialTimeKeeper.h"
#include "game/ads/MediationManager.h"
#include "game/economy/CoinReward.h"
#include "game/economy/TotalCoin.h"
#include "game/gameflow/StageManager.h"
#include "game/views/ResultView.h"

void GameSequencer::Start() {
    SF_ASSERT(_resultView && _coinReward && _totalCoin, "game sequencer not wired by the scene");
    // The pacing wait starts with the scene, so no interstitial comes before the first one ends.
    InterstitialTimeKeeper::Instance(GetScene())->StartTimer();
    MediationManager::Instance(GetScene())->ShowBanner();
    if (_gamePlayerPref.object) _gamePlayerPref.object->SetActive(false);
    // The last run ended on a result without a next: its reward is still the player's.
    if (const int unbanked = _coinReward->Unbanked(); unbanked != 0) {
        if (!Bank(unbanked)) return;
        Log::Info("banked " + std::to_string(unbanked) + " coins of the last run's result");
    }
    GenerateOnePlay();
    Ref<GameSequencer> self = this;
    _resultView->OnClickNextBtn.push_back([self] {
        if (self) self->ClickNext();
    });
}

void GameSequencer::ClickNext() {
    _resultView->Hide();
    // The fresh reward is in place before the next play binds the panel to it.
    if (!Bank(_coinReward->Value())) return;
    GenerateOnePlay();
    ShowInterstitialIfCan();
}

void GameSequencer::ShowInterstitialIfCan() {
    if (InterstitialTimeKeeper::Instance(GetScene())->IsWaiting()) return;
    // Either way the ad did not show: the wait starts over. A shown ad leaves the timer off, so
    // every later next tries again until one is not available.
    auto restart = [&scene = GetScene()] { InterstitialTimeKeeper::Instance(scene)->StartTimer(); };
    MediationManager::Instance(GetScene())->ShowInterstitial(restart, restart);
}

bool GameSequencer::Bank(int coins) {
    // Balance up and unbanked reward gone reach the disk together: a kill in between can
    // neither bank twice nor lose the reward.
    PrefsTransaction bank(Prefs::Of(GetEngine()));
    _totalCoin->AddCoin(coins);
    _coinReward->Clear();
    return bank.Commit();
}

void GameSequencer::GenerateOnePlay() {
    Scene& scene = GetObject().GetScene();
    Stage* stage = StageManager::Instance(GetScene())->Generate(0);
    if (_gPInstance) scene.Destroy(_gPInstance->GetObject());
    // The template is inactive, so the copy starts inactive and is wired before it runs.
    SceneObject& copy = scene.Instantiate(_gamePlayerPref);
    GamePlayer* player = copy.GetComponent<GamePlayer>();
    SF_ASSERT(player, "the game player template needs a GamePlayer on its root");
    _gPInstance = player;
    player->Init(*stage);
    copy.SetActive(true);
}
