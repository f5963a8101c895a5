// Every scene of the game, registered by name with the scene that loads them.
#pragma once

#include <string>

class Scene;

// Registers all scenes and returns the name of the one the app opens first.
std::string RegisterScenes(Scene& scene);
