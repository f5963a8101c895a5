// A physics body on a scene object: dynamic (moved by the simulation, its pose written back to
// the transform after every step) or kinematic (follows its transform, pushes dynamic bodies).
// The colliders on its object and on descendants without a nearer body make up its shape.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <memory>
#include <optional>

class Collider;
class PhysicsWorld;
struct BodyState;

enum class ForceMode {
    Force,          // mass-scaled, spread over the next step (newtons)
    Acceleration,   // spread over the next step, mass ignored
    Impulse,        // immediate, mass-scaled
    VelocityChange, // immediate, mass ignored
};

struct RigidbodyDef {
    float mass = 1;           // kilograms; must be positive
    bool useGravity = true;   // the world's gravity acts on it
    bool isKinematic = false; // follows its transform instead of the simulation
    float drag = 0;           // linear damping, 1/second
    // Linear damping of a downward speed, 1/second; unset: `drag`. A thrown weapon's air drag
    // holds back its run and its climb, but a high throw must come down in seconds, not float
    // down at the drag's terminal speed for a minute.
    std::optional<float> fallDrag;
    float angularDrag = 0;        // angular damping, 1/second
    float maxAngularVelocity = 7; // radians/second, enforced at every step
    Vec3 velocity;                // initial, world units/second
    Vec3 angularVelocity;         // initial, radians/second about world axes
    // Swept between steps, for bodies fast enough to cross a prop or the ground within one:
    // it stops at the solid shape it would have passed, and triggers on the way hear of it.
    bool continuous = false;
};

class Rigidbody final : public Component {
public:
    explicit Rigidbody(RigidbodyDef def = {});
    ~Rigidbody() override;

    float Mass() const { return _def.mass; }
    // A mass of 0 or less (or not finite) is refused with an error in the log.
    void SetMass(float kilograms);
    bool UseGravity() const { return _def.useGravity; }
    void SetUseGravity(bool on);
    bool IsKinematic() const { return _def.isKinematic; }
    // Turning kinematic off hands the body to the simulation at rest; the caller sets its speed.
    void SetKinematic(bool kinematic);
    float Drag() const { return _def.drag; }
    float FallDrag() const { return _def.fallDrag.value_or(_def.drag); }
    void SetDrag(float perSecond);
    float AngularDrag() const { return _def.angularDrag; }
    void SetAngularDrag(float perSecond);
    float MaxAngularVelocity() const { return _def.maxAngularVelocity; }
    void SetMaxAngularVelocity(float radiansPerSecond);
    bool IsContinuous() const { return _def.continuous; }
    // Takes effect from the next physics step.
    void SetContinuous(bool continuous);

    // World units/second; a kinematic body reads 0 and ignores writes and forces.
    Vec3 Velocity() const;
    void SetVelocity(Vec3 velocity);
    // Radians/second about world axes.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 radiansPerSecond);

    // The object's world position, and the centre of mass of its solid colliders.
    Vec3 Position() const;
    Vec3 WorldCenterOfMass() const;
    bool IsSleeping() const;
    void WakeUp();

    // Wakes a sleeping body at the next step, unless one of its resting contacts holds the push
    // (into the surface, within its friction): a body pressed down by its own gravity every
    // frame still falls asleep, as under the world's gravity.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // About world axes; VelocityChange adds the vector to the angular velocity as it is.
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // `force` on the linear velocity, and (position - centre of mass) x force on the spin.
    void AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
    // Along the direction from `center` (lowered by `upwardsModifier` on the world's vertical
    // axis) to the body, of size `force` falling linearly to 0 at `radius`; nothing at or
    // beyond the radius. A radius of 0 or less means unlimited range at full strength.
    void AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    friend class BodySync;

    RigidbodyDef _def;
    std::unique_ptr<BodyState> _state; // made when the body first wakes
    PhysicsWorld* _world = nullptr;
};
