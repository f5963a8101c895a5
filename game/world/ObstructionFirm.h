// A breakable prop of two models: the intact one detects the weapon, and at the break it is
// swapped for a pre-broken one whose pieces fly. The intact model's colliders must reach this
// component's notices (a body on this object), and the broken model's first collider must
// already carry a rigid body.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"

#include <vector>

class ObstructionFirm : public Component {
public:
    // Set by the scene.
    float mass = 0.1f;
    Template _explosionEff;
    Ref<SceneObject> _normalRoot;  // the intact model, shown until the break
    Ref<SceneObject> _crashedRoot; // the pre-broken model, hidden until the break
    float forceRate = 0.2f;

    bool IsCrashed() const { return _isCrashed; }
    // Gathered on the first frame.
    const std::vector<Ref<Collider>>& NormalColliders() const { return _normalColls; }
    const std::vector<Ref<Collider>>& CrashedColliders() const { return _crashedColls; }

protected:
    void Start() override;
    void OnTriggerEnter(Collider& other) override;

private:
    Routine DeactiveTrigger(float delaySec);

    std::vector<Ref<Collider>> _normalColls;
    std::vector<Ref<Collider>> _crashedColls;
    bool _isCrashed = false;
};
