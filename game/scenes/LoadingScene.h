// The loading scene, the first the app opens: a title and a progress bar that fills on a fixed
// timetable, then the game scene.
#pragma once

class Scene;

inline constexpr const char* LOADING_SCENE_NAME = "LoadingScene";

// Fills `scene` with the loading scene; registered under LOADING_SCENE_NAME.
void BuildLoadingScene(Scene& scene);
