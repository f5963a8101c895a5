/*
 * Pairs each scene name with its build function and hands back the loading scene's name as the
 * opening one.
 */
#include "game/scenes/Scenes.h"

#include "engine/core/Scene.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/LoadingScene.h"

std::string RegisterScenes(Scene& scene) {
    scene.RegisterScene(LOADING_SCENE_NAME, BuildLoadingScene);
    scene.RegisterScene(GAME_SCENE_NAME, BuildGameScene);
    return LOADING_SCENE_NAME;
}
