// Keeps the stage templates of the scene and makes a fresh copy of one for every play, so that
// whatever broke in one play is whole again in the next.
#pragma once

#include "engine/core/Scene.h"
#include "game/foundation/SingletonBehaviour.h"
#include "game/gameflow/Stage.h"

#include <vector>

class StageManager : public SingletonBehaviour<StageManager> {
public:
    // Set by the scene.
    std::vector<Template> _stages;

    // Destroys the previous copy and returns a new, active copy of the first template.
    // `stageNum` is accepted for later stage choice; the first template is always used.
    Stage* Generate(int stageNum);
    // Destroys the current copy (completed at the end of the frame).
    void Clear();
    // The live copy of the current play; null before the first play and once cleared.
    Stage* StageInstance() const { return _stageInstance.Get(); }

protected:
    void Start() override;

private:
    Ref<Stage> _stageInstance;
};
