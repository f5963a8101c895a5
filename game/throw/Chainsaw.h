// The game's one weapon: a trail from the throw on, and contact effects when its parts touch an
// obstruction or the ground, the cutting teeth at any speed, the body only when moving.
#pragma once

#include "engine/core/Scene.h"
#include "game/throw/ThrowedObject.h"

class Chainsaw : public ThrowedObject {
public:
    // Set by the scene.
    Template _collisionEffPref;       // made at a tooth on its contact
    Template _collisionNormalEffPref; // made at a body part on a contact at speed
    Ref<ParticleEffect> _trailEff;
    std::vector<Ref<Collider>> _teeth;
    std::vector<Ref<Collider>> _normalCollisions;
    Vec3 _collisionEffRotation; // local Euler degrees of each tooth effect

    void ShowSpecialEffect() override {}
    void DoOnChildCollision(Collider& child, Collider& other) override;
    void ShowTrail() override;

private:
    void PlayEffectOnTeethCollisionIfNeed(Collider& child, Collider& other);
    void PlayEffectOnNotTeethCollisionIfNeed(Collider& child, Collider& other);
};
