/*
 * Keeps a body's settings in _def and passes changes on to Bullet's rigid body once _state exists;
 * until then velocities wait in _def. Force and Acceleration pushes add up in pending fields for
 * the next step, while Impulse and VelocityChange alter the speed at once, except that AddForce
 * defers them on a sleeping body. Velocity writes and pushes do nothing while the body is
 * kinematic. Code that finds _state set uses _world without a check, so the two must be set
 * together.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsState.h"

#include <cmath>

Rigidbody::Rigidbody(RigidbodyDef def) : _def(def) {
    // Written as a negated comparison so that NaN is refused too; the second test catches
    // infinity.
    if (!(_def.mass > 0) || !std::isfinite(_def.mass)) {
        Log::Error("Rigidbody: mass must be positive and finite; using 1");
        _def.mass = 1;
    }
    if (_def.maxAngularVelocity < 0) _def.maxAngularVelocity = 0;
}

Rigidbody::~Rigidbody() = default;

void Rigidbody::Awake() {
    _world = &PhysicsWorld::Ensure(GetEngine());
    _world->Register(*this);
}

void Rigidbody::OnDestroy() {
    if (_world) _world->Unregister(*this);
    _world = nullptr;
}

void Rigidbody::SetMass(float kilograms) {
    if (!(kilograms > 0) || !std::isfinite(kilograms)) {
        Log::Error("Rigidbody: mass must be positive and finite, not " + std::to_string(kilograms) +
                   " (on \"" + GetObject().Name() + "\")");
        return;
    }
    if (kilograms == _def.mass) return;
    _def.mass = kilograms;
    // Before the body wakes there is nothing to rebuild, and the new mass simply waits in _def.
    if (_world) _world->MarkShapeDirty(this);
}

void Rigidbody::SetUseGravity(bool on) {
    _def.useGravity = on;
    if (_state)
        _state->rigid->setGravity(on && !_def.isKinematic ? ToBt(_world->Gravity())
                                                          : btVector3(0, 0, 0));
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic == _def.isKinematic) return;
    _def.isKinematic = kinematic;
    // Clearing the stored velocities as well means a body that has not woken yet also starts from
    // rest.
    _def.velocity = _def.angularVelocity = {};
    if (!_state) return;
    // Whatever speed the kinematic motion had is not the body's own: it starts at rest.
    _state->rigid->setLinearVelocity({0, 0, 0});
    _state->rigid->setAngularVelocity({0, 0, 0});
    // Force and torque gathered before the switch are dropped, or they would still be waiting for
    // a later step.
    _state->pendingForce = _state->pendingAcceleration = {};
    _state->pendingTorque = _state->pendingAngularAcceleration = {};
    _world->MarkShapeDirty(this);
    // Flushing here applies the change before the call returns, so the caller can set a speed on
    // the body straight away.
    _world->Flush();
}

// Negative values and NaN become 0, since damping below zero would add speed.
void Rigidbody::SetDrag(float perSecond) { _def.drag = perSecond > 0 ? perSecond : 0; }
void Rigidbody::SetAngularDrag(float perSecond) {
    _def.angularDrag = perSecond > 0 ? perSecond : 0;
}
void Rigidbody::SetContinuous(bool continuous) {
    if (continuous == _def.continuous) return;
    _def.continuous = continuous;
    if (_world) _world->MarkShapeDirty(this);
}
void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
    _def.maxAngularVelocity = radiansPerSecond > 0 ? radiansPerSecond : 0;
}

Vec3 Rigidbody::Velocity() const {
    if (_def.isKinematic) return {};
    return _state ? FromBt(_state->rigid->getLinearVelocity()) : _def.velocity;
}

void Rigidbody::SetVelocity(Vec3 velocity) {
    if (_def.isKinematic) return;
    if (!_state) {
        _def.velocity = velocity;
        return;
    }
    _state->rigid->setLinearVelocity(ToBt(velocity));
    // Bullet does not move a sleeping body, so without waking it the new velocity would have no
    // effect.
    _state->rigid->activate(true);
}

Vec3 Rigidbody::AngularVelocity() const {
    if (_def.isKinematic) return {};
    return _state ? FromBt(_state->rigid->getAngularVelocity()) : _def.angularVelocity;
}

void Rigidbody::SetAngularVelocity(Vec3 radiansPerSecond) {
    if (_def.isKinematic) return;
    if (!_state) {
        _def.angularVelocity = radiansPerSecond;
        return;
    }
    _state->rigid->setAngularVelocity(ToBt(radiansPerSecond));
    _state->rigid->activate(true);
}

Vec3 Rigidbody::Position() const { return GetTransform().Position(); }

Vec3 Rigidbody::WorldCenterOfMass() const {
    // Colliders may have changed since the last step, so the shape is brought up to date before
    // its centre of mass is read.
    if (_world) _world->Flush();
    const Transform& t = GetTransform();
    return _state ? t.Position() + t.Rotation() * _state->centerOfMass : t.Position();
}

bool Rigidbody::IsSleeping() const {
    // A kinematic body, or one without a Bullet body yet, reports false.
    return _state && !_def.isKinematic && !_state->rigid->isActive();
}

void Rigidbody::WakeUp() {
    if (_state) _state->rigid->activate(true);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (_def.isKinematic) return;
    if (!_state) {
        // Not in the world yet: only the immediate modes have a step to act in.
        if (mode == ForceMode::VelocityChange) _def.velocity += force;
        // An impulse of 10 on a mass of 2 adds a speed of 5.
        if (mode == ForceMode::Impulse) _def.velocity += force / _def.mass;
        return;
    }
    // No waking here: the next step wakes the body unless what it rests on holds the push
    // (a resting weapon pressed down by its own gravity every frame would never sleep).
    Vec3 change;
    switch (mode) {
    // These two modes return early: several calls before a step add up, and neither touches the
    // velocity here.
    case ForceMode::Force: _state->pendingForce += force; return;
    case ForceMode::Acceleration: _state->pendingAcceleration += force; return;
    case ForceMode::Impulse: change = force / _def.mass; break;
    case ForceMode::VelocityChange: change = force; break;
    }
    btRigidBody& r = *_state->rigid;
    // An awake body changes speed at once. For a sleeping one the change is held back, and
    // Velocity() does not show it until it is applied; pushedVelocity records the change in both
    // cases.
    if (r.isActive())
        r.setLinearVelocity(r.getLinearVelocity() + ToBt(change));
    else
        _state->deferredVelocity += change;
    _state->pushedVelocity += change;
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (_def.isKinematic) return;
    if (!_state) {
        // The other modes are dropped here; an impulse, for one, needs the inertia that only the
        // Bullet body has.
        if (mode == ForceMode::VelocityChange) _def.angularVelocity += torque;
        return;
    }
    _world->Flush(); // the inertia of the shape as it is now
    btRigidBody& r = *_state->rigid;
    switch (mode) {
    case ForceMode::Force: _state->pendingTorque += torque; break;
    case ForceMode::Acceleration: _state->pendingAngularAcceleration += torque; break;
    case ForceMode::Impulse:
        // The inverse inertia tensor in world axes turns the angular impulse into a change of
        // spin, so the same torque spins a bulky body less.
        SetAngularVelocity(AngularVelocity() + FromBt(r.getInvInertiaTensorWorld() * ToBt(torque)));
        break;
    case ForceMode::VelocityChange: SetAngularVelocity(AngularVelocity() + torque); break;
    }
    // Unlike AddForce, any torque wakes the body, even one that is only pending.
    r.activate(true);
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode) {
    if (_def.isKinematic) return;
    // A force of (0, 3, 0) applied 2 units along x from the centre of mass gives a torque of (0,
    // 0, 6). In the VelocityChange mode that vector is added to the spin as it stands, with no
    // regard to inertia.
    Vec3 torque = Cross(position - WorldCenterOfMass(), force);
    AddForce(force, mode);
    AddTorque(torque, mode);
}

void Rigidbody::AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (_def.isKinematic) return;
    Vec3 at = WorldCenterOfMass();
    // Falloff is measured from the real centre; the lowered one affects the direction alone.
    float distance = Distance(at, center);
    float falloff = 1;
    if (radius > 0) {
        // Leaving at the radius also keeps the falloff from going negative, which would pull the
        // body inward. At distance 4 of radius 10 the falloff is 0.6.
        if (distance >= radius) return;
        falloff = 1 - distance / radius;
    }
    // The blast seems to come from below its centre, which tips pieces upward.
    Vec3 direction = (at - (center - Vec3::Up() * upwardsModifier)).Normalized();
    // The push acts through the centre of mass and so adds no spin. With the centre at the origin,
    // a modifier of 1 and the body at (3, 0, 0), it points along (3, 1, 0).
    AddForce(direction * (force * falloff), mode);
}
