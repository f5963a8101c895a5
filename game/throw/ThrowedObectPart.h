// Sits on each collider part of a weapon; notes its contacts in the debug log.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/physics/Rigidbody.h"

class ThrowedObectPart : public Component {
public:
    // The part's own body, if it has one (found at the first frame).
    Rigidbody* Rb() const { return _rb.Get(); }

protected:
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    Ref<Rigidbody> _rb;
};
