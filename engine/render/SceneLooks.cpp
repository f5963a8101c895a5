/*
 * Keeps each scene's looks in a vector held by a scene extension, sorted by the sequence number of
 * the object they sit on. Sorting happens on insertion, so readers get the finished order without
 * further work.
 */
#include "engine/render/SceneLooks.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/render/GroundLook.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>

namespace {
struct LookList : SceneExtension {
    std::vector<SceneLook> looks;
};

void Insert(SceneLook look) {
    const SceneObject& object = look.component->GetObject();
    auto& list = object.GetScene().Extension<LookList>().looks;
    // Upper bound: looks of one object keep the order they woke in.
    const auto at = std::upper_bound(list.begin(), list.end(), object.Sequence(),
                                     [](uint64_t sequence, const SceneLook& l) {
                                         // With sequences 3, 5, 5, 8 in the list, a new 5 goes in
                                         // just before the 8. This search needs the list sorted
                                         // already, so entries must join through Insert.
                                         return sequence < l.component->GetObject().Sequence();
                                     });
    list.insert(at, look);
}
} // namespace

namespace scene_looks {

void Add(const MeshRenderer& mesh) { Insert({SceneLook::Kind::Mesh, &mesh}); }
void Add(const GroundLook& ground) { Insert({SceneLook::Kind::Ground, &ground}); }
void Add(const ParticleEffect& effect) { Insert({SceneLook::Kind::Particles, &effect}); }

void Remove(const Component& look) {
    std::erase_if(look.GetObject().GetScene().Extension<LookList>().looks,
                  [&](const SceneLook& l) { return l.component == &look; });
}

std::span<const SceneLook> Of(const Scene& scene) {
    // The span views the vector itself, so adding or removing a look can invalidate it; fetch it
    // again after such a change.
    const LookList* list = scene.FindExtension<LookList>();
    if (!list) return {};
    return list->looks;
}

} // namespace scene_looks
