// The landing surface of a stage: the weapon knows the ground by this component, every contact
// of the weapon is reported to it, and each leaves a sand burst where the weapon's body was.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"

class Ground : public Component {
public:
    // Set by the scene.
    Template _sandEffPref;

protected:
    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    Collider* OwnCollider();

    Ref<Collider> _collider;
};
