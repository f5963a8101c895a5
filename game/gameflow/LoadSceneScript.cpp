/*
 * Advances a timed progress value each frame and requests the game scene once it reaches 1.
 */
#include "game/gameflow/LoadSceneScript.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <algorithm>

void LoadSceneScript::Update() {
    if (_progressBar) _progressBar->SetFillAmount(std::min(_amount, 1.0f));
    // Asked again every frame until the game scene replaces this one.
    if (_amount >= 1) GetObject().GetScene().LoadScene(_firstGameSceneName);

    float rate;
    if (_amount < _period1)
        rate = speed1;
    else if (_amount < _period2)
        rate = speed2;
    else if (_amount < 1)
        rate = speed3;
    else
        return;
    // The rate comes from the amount before this step: at 0.09, a 0.5 s frame adds 0.03.
    _amount += GetTime().DeltaTime() * rate;
}
