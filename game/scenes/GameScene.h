// The game scene, built in code: the scene-wide managers, the economy's stores, the camera and
// its framings, the screens, the game player template (the thrower and its drag input), the
// chainsaw and the stage template with its goal and its endless course of obstructions,
// spectators and ground.
#pragma once

class Scene;

inline constexpr const char* GAME_SCENE_NAME = "GameScene";

// The course's measures, in world units (4 to the metre) unless named in metres.
namespace GameSceneLayout {
inline constexpr float UNITS_PER_METRE = 4;
inline constexpr float GOAL_METRES = 50;
// The ground's width; its length has no end (the course goes on as far as a throw).
inline constexpr float GROUND_WIDTH = 120;
} // namespace GameSceneLayout

// The preference keys of the three upgrade levels (integer entries).
namespace GameSceneKeys {
inline constexpr const char* SPIN_LEVEL = "SPIN_LEVEL";
inline constexpr const char* FUEL_LEVEL = "FUEL_LEVEL";
inline constexpr const char* COIN_LEVEL = "COIN_LEVEL";
} // namespace GameSceneKeys

// Fills `scene` with the game scene; registered under GAME_SCENE_NAME.
void BuildGameScene(Scene& scene);
