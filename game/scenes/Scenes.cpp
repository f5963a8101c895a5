#include "game/scenes/Scenes.h"

#include "engine/core/Scene.h"
#include "game/scenes/GameScene.h"

std::string RegisterScenes(Scene& scene) {
    scene.RegisterScene(GAME_SCENE_NAME, BuildGameScene);
    // The loading scene opens first once it exists; until then the game scene does.
    return GAME_SCENE_NAME;
}
