// The physics world: an engine system that steps Bullet by the engine's fixed step (in scaled
// time), keeps bodies and transforms in step and delivers contact notices after each step, in
// a fixed order. Continuous bodies are swept between steps: they stop at the solid shape they
// would have passed and hear of the triggers on the way. Single-threaded; the same inputs give
// bit-identical results.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

#include <memory>

class Rigidbody;
class Collider;

class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The engine's world, added on first use (bodies and colliders call this when they wake).
    static PhysicsWorld& Ensure(Engine& engine);

    // World units/second², (0, -9.81, 0) unless set.
    Vec3 Gravity() const;
    void SetGravity(Vec3 gravity);

    // One simulation step of `dt` seconds: push transforms, step, write poses back, deliver
    // collision-enter and trigger-enter notices.
    SystemSlot Slot() const override { return SystemSlot::Physics; }
    void FixedStep(float dt) override;
    // Every body and collider moves by `shift` with the scene; nothing wakes or stops.
    void OriginShifting(Vec3 shift) override;
    void OriginShifted(Vec3 shift) override;

private:
    friend class Rigidbody;
    friend class Collider;
    struct Impl;

    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    // Ownership of colliders changed (a body or collider came or went): resolve before use.
    void MarkTopologyDirty();
    void MarkShapeDirty(Rigidbody* body);
    void MarkColliderDirty(Collider& collider);
    // Brings ownership and shapes up to date now (outside Bullet's own callbacks).
    void Flush();

    std::unique_ptr<Impl> _impl;
};
