#include "game/world/Ground.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collision.h"
#include "game/throw/ThrowedObject.h"

void Ground::Start() { _collider = GetComponent<Collider>(); }

Collider* Ground::OwnCollider() {
    // A contact can come in the physics step before the first frame has run.
    if (!_collider) _collider = GetComponent<Collider>();
    return _collider.Get();
}

void Ground::OnCollisionEnter(const Collision& collision) {
    if (!collision.collider) return;
    ThrowedObject* weapon = collision.collider->GetObject().GetComponentInParent<ThrowedObject>();
    if (!weapon) return; // debris and everything else that lands here
    if (Collider* own = OwnCollider()) weapon->DoOnChildCollision(*collision.collider, *own);

    if (!_sandEffPref) return;
    SceneObject& sand = GetObject().GetScene().Instantiate(_sandEffPref, nullptr);
    const SceneObject* hitter =
        collision.object ? collision.object : &collision.collider->GetObject();
    sand.GetTransform().SetPosition(hitter->GetTransform().Position());
    sand.SetActive(true);
}
