#include "game/gameflow/StageManager.h"

#include "engine/core/Assert.h"

void StageManager::Start() {
    for (Template& stage : _stages)
        if (stage.object) stage.object->SetActive(false);
}

Stage* StageManager::Generate(int /*stageNum*/) {
    Clear();
    // An empty list is a broken scene: at() stops the game with the range error.
    SceneObject& copy = GetObject().GetScene().Instantiate(_stages.at(0));
    Stage* stage = copy.GetComponent<Stage>();
    SF_ASSERT(stage, "a stage template needs a Stage on its root");
    _stageInstance = stage;
    copy.SetActive(true);
    return stage;
}

void StageManager::Clear() {
    if (_stageInstance) GetObject().GetScene().Destroy(_stageInstance->GetObject());
}
