// The top of the game scene: it makes the first play when the scene starts and, at each press
// of next, the following one. A play is one copy of the game player template wired to a fresh
// stage; the previous copy is destroyed whenever a new one is made.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "game/gameflow/GamePlayer.h"

class GameSequencer : public Component {
public:
    // Set by the scene: the game player template, never played itself.
    Template _gamePlayerPref;

    // What the result view's next button runs; until that button exists the runners call it.
    void ClickNext();
    // The live copy of the current play; null before the first play.
    GamePlayer* GamePlayerInstance() const { return _gPInstance.Get(); }

protected:
    void Start() override;

private:
    void GenerateOnePlay();

    Ref<GamePlayer> _gPInstance;
};
