// A breakable prop of one model: its own colliders are triggers the weapon passes through, and
// the first time a part of the weapon enters, they burst away as physics pieces. The colliders
// must reach this component's notices (on its object, or on a body on its object), and the
// first of them must already carry a rigid body.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"

#include <vector>

class Obstruction : public Component {
public:
    // Set by the scene.
    float mass = 0.1f;      // of every piece's body after the break
    Template _explosionEff; // burst spawned where the weapon hit
    float forceRate = 0.2f; // from the weapon's speed to the blast's strength

    bool IsCrashed() const { return _isCrashed; }
    // Every collider of the object and its active descendants, gathered on creation.
    const std::vector<Ref<Collider>>& Colliders() const { return _colls; }

protected:
    void Awake() override;
    void OnTriggerEnter(Collider& other) override;

private:
    Routine DeactiveTrigger(float delaySec);

    std::vector<Ref<Collider>> _colls;
    bool _isCrashed = false;
};
