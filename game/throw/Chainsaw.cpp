/*
 * Passes each child contact to the base weapon first, then tries two effects, picked by which list
 * holds the touching collider. A collider in neither list shows nothing.
 */
#include "game/throw/Chainsaw.h"

#include "engine/core/SceneObject.h"

#include <algorithm>

namespace {
bool Contains(const std::vector<Ref<Collider>>& list, const Collider& c) {
    // Matches by identity, so the lists must hold the very collider that reported the contact.
    return std::any_of(list.begin(), list.end(), [&](const Ref<Collider>& r) { return r == &c; });
}
} // namespace

void Chainsaw::DoOnChildCollision(Collider& child, Collider& other) {
    ThrowedObject::DoOnChildCollision(child, other);
    PlayEffectOnTeethCollisionIfNeed(child, other);
    PlayEffectOnNotTeethCollisionIfNeed(child, other);
}

void Chainsaw::ShowTrail() {
    if (_trailEff) _trailEff->Play();
}

void Chainsaw::PlayEffectOnTeethCollisionIfNeed(Collider& child, Collider&) {
    if (!Contains(_teeth, child)) return;
    // Parented to the tooth, so the effect moves with it from the tooth's own origin.
    SceneObject& eff = GetObject().GetScene().Instantiate(_collisionEffPref, &child.GetTransform());
    eff.GetTransform().SetLocalPosition(Vec3::Zero());
    eff.GetTransform().SetLocalEulerAngles(_collisionEffRotation);
}

void Chainsaw::PlayEffectOnNotTeethCollisionIfNeed(Collider& child, Collider& other) {
    // Body contacts below half a unit per second are too soft to show.
    if (!Rb() || Rb()->Velocity().SqrLength() < 0.25f) return;
    if (!Contains(_normalCollisions, child)) return;
    SceneObject& eff =
        GetObject().GetScene().Instantiate(_collisionNormalEffPref, &child.GetTransform());
    // A world position: the point of the part's bounds nearest the other object's origin, which
    // approximates the contact.
    eff.GetTransform().SetPosition(child.ClosestPointOnBounds(other.GetTransform().Position()));
}
