// The game's look in the window: meshes for the chainsaw, the thrower, the crowd, the props and
// the course, the particle colours of every effect, and the code-drawn textures and coin icon
// the screens name. Templates are copied by running their recipes again, so copies are dressed
// as they appear: call Dress before each drawn frame. Headless runs never need it.
#pragma once

#include <cstdint>
#include <unordered_set>

class RenderAssets;
class Scene;
class SceneObject;

class GameLook {
public:
    // The stripe textures of the progress bars and the coin sprite ("coins" 0 and the default
    // sheet's 0).
    static void AddArtwork(RenderAssets& assets);

    // Gives every object that appeared since the last call its look, by its components, its
    // name and its place in the hierarchy.
    void Dress(Scene& scene);
    // One object, whatever was dressed before.
    static void DressObject(SceneObject& object);

private:
    std::unordered_set<uint64_t> _seen;
};
