#include "game/gameflow/Stage.h"

#include "engine/core/Assert.h"

// Read once, so moving the goal later leaves GoalPosition unchanged.
void Stage::Start() {
    SF_ASSERT(_goal, "a stage needs its goal marker");
    _goalPosition = _goal->GetTransform().Position();
}
