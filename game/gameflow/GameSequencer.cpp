#include "game/gameflow/GameSequencer.h"

#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"
#include "game/gameflow/StageManager.h"

void GameSequencer::Start() {
    // The interstitial pacing wait starts here, then the banner is asked for.
    if (_gamePlayerPref.object) _gamePlayerPref.object->SetActive(false);
    GenerateOnePlay();
    // The next handler joins the result view's next button here.
}

void GameSequencer::ClickNext() {
    // The result panel hides, the play's coins are banked and the reward is cleared here.
    GenerateOnePlay();
    // The interstitial offer follows here, unless the pacing wait is still running.
}

void GameSequencer::GenerateOnePlay() {
    Scene& scene = GetObject().GetScene();
    Stage* stage = StageManager::Instance()->Generate(0);
    if (_gPInstance) scene.Destroy(_gPInstance->GetObject());
    // The template is inactive, so the copy starts inactive and is wired before it runs.
    SceneObject& copy = scene.Instantiate(_gamePlayerPref);
    GamePlayer* player = copy.GetComponent<GamePlayer>();
    SF_ASSERT(player, "the game player template needs a GamePlayer on its root");
    _gPInstance = player;
    player->Init(*stage);
    copy.SetActive(true);
}
