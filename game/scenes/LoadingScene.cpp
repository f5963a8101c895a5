/*
 * Fills a scene with a backdrop, a title and a framed progress bar on one canvas, then spawns the
 * object that runs the loading. The bar is built first and its handle kept in a local, because the
 * script sits on an object of its own and can reach the bar only through the reference set here.
 * The script also takes the name of the scene that comes next, so a scene has to be registered
 * under GAME_SCENE_NAME.
 */
#include "game/scenes/LoadingScene.h"

#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "game/gameflow/LoadSceneScript.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/UIBuild.h"
#include "game/views/AnimatedProgressbar.h"

using namespace ui_build;

void BuildLoadingScene(Scene& scene) {
    SceneObject& canvas = MakeCanvas(scene, "Canvas");
    Element(canvas, "Background", UIRectDef::Fill(), [](SceneObject& o) {
        o.AddComponent<Image>(ImageDef{.color = {0.12f, 0.14f, 0.2f, 1}});
    });
    Element(canvas, "Title", At({0.5f, 0.62f}, {1000, 220}), [](SceneObject& o) {
        o.AddComponent<Text>(TextDef{.text = "SAW FLING",
                                     .fontSize = 150,
                                     .color = {1, 0.85f, 0.1f, 1},
                                     .alignment = TextAlignment::MiddleCenter});
    });

    SceneObject& frame =
        Element(canvas, "ProgressFrame", At({0.5f, 0.3f}, {840, 70}), [](SceneObject& o) {
            o.AddComponent<Image>(ImageDef{.color = {0, 0, 0, 0.6f}});
        });
    // Empty at first; it grows from its left end, the pivot.
    Ref<AnimatedProgressbar> bar;
    Element(frame, "Bar",
            {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0, 0.5f}, .sizeDelta = {-12, -12}},
            [&](SceneObject& o) {
                AnimatedProgressbar& b = o.AddComponent<AnimatedProgressbar>();
                // Eight repeats of the stripes run across the bar; the texture name has to match
                // the one GameLook::AddArtwork registers.
                b.m_barUI = o.AddComponent<RawImage>(
                    RawImageDef{.texture = "loading_stripes", .uvRect = {0, 0, 8, 1}});
                b.m_speed = 0.01f;
                bar = b;
            });

    scene.Spawn("LoadSceneScript", [&](SceneObject& o) {
        LoadSceneScript& script = o.AddComponent<LoadSceneScript>();
        script._progressBar = bar;
        script._firstGameSceneName = GAME_SCENE_NAME;
    });
}
