// The scene's drawn looks (meshes, ground fields, particle effects) in their objects' creation
// order, so that drawing a frame need not look at every component of every object: a look
// joins the list when it wakes and leaves it when it is destroyed.
#pragma once

#include <span>

class Component;
class GroundLook;
class MeshRenderer;
class ParticleEffect;
class Scene;

struct SceneLook {
    enum class Kind { Mesh, Ground, Particles };
    Kind kind = Kind::Mesh;
    const Component* component = nullptr; // a MeshRenderer, GroundLook or ParticleEffect
};

namespace scene_looks {

void Add(const MeshRenderer& mesh);
void Add(const GroundLook& ground);
void Add(const ParticleEffect& effect);
void Remove(const Component& look);

// The scene's looks, creation order (several on one object in the order they woke); empty
// when none ever woke. Destroyed and inactive ones are still listed until they leave.
std::span<const SceneLook> Of(const Scene& scene);

} // namespace scene_looks
