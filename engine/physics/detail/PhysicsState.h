// Bullet-side state of bodies and colliders, and the tags Bullet's objects carry. Private to
// engine/physics: only its .cpp files include this (and through it, Bullet).
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Layers.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

class Collider;
class Rigidbody;
class Transform;
struct BodyState;
struct ColliderState;

// A contact point this close (or closer) starts a touch; the pair then counts as touching for
// as long as Bullet keeps a point for it, so a resting contact does not flicker.
constexpr float TOUCH_DISTANCE = 0.01f;

// What a body's last motion prediction read and wrote. A body at rest (both velocities zero)
// predicts the same pose again for as long as its pose stays, whatever the step; damping
// leaves a zero velocity as it is (Bullet's additional damping, never turned on here, would
// not: it resets a slow body's velocity to positive zeros).
struct StillPrediction {
    btTransform from = btTransform::getIdentity(), to = btTransform::getIdentity();
    btVector3 linear{0, 0, 0}, angular{0, 0, 0};
    bool valid = false;
};

// What a Bullet collision object stands for; its user pointer points at one of these.
struct ObjectTag {
    BodyState* body = nullptr;         // the body it is, or the body a trigger follows
    ColliderState* collider = nullptr; // set for a collider's own object (static or trigger)
    uint32_t layerBits = 0;            // layers of the solid colliders it carries
    uint32_t collideBits = 0;          // layers those colliders touch
    bool trigger = false;
    bool dynamic = false; // a non-kinematic body (or a trigger following one)
    // Its box must be recomputed at the next step: its pose or shape was written here.
    bool boundsStale = true;
    bool boundsMoving = false; // it was awake when its box was last recomputed
    // Its box was recomputed in this step: its pose may differ from the last narrowphase's.
    bool boundsRefreshed = true;
    StillPrediction still; // a rigid body's only
};

// Holds a kinematic body's target pose so that Bullet derives its velocity from the motion.
struct KinematicMotion final : btMotionState {
    btTransform pose = btTransform::getIdentity();
    void getWorldTransform(btTransform& out) const override { out = pose; }
    void setWorldTransform(const btTransform&) override {}
};

struct ColliderState {
    Collider* collider = nullptr;
    uint64_t sequence = 0; // registration order: the order of contact notices
    std::unique_ptr<btCollisionShape> shape;
    Vec3 shapeScale; // the lossy scale the shape was built for
    bool shapeDirty = true;

    BodyState* owner = nullptr; // resolved body, null when static
    int childIndex = -1;        // index in the owner's compound (or 0 for its direct shape)
    uint32_t pathVersion = 0;   // transform versions between this collider and its owner

    // Own collision object: static colliders and triggers.
    std::unique_ptr<btCollisionObject> object;
    ObjectTag tag;
    bool objectInWorld = false;

    // Last known scene state, to notice changes between steps.
    bool live = false; // active and not being destroyed
    bool trigger = false;
    int layer = 0;
    const Transform* lastParent = nullptr;
    uint32_t seenVersion = ~0u;
    Vec3 lastPosition;
    Quat lastRotation;
    // The transform's world version when lastPosition and lastRotation were read from it: while
    // it stays, the world pose is the one pushed last.
    uint32_t seenWorld = ~0u;
};

// What the write-back last gave a body's transform, and the transform's versions right after.
struct WrittenPose {
    Vec3 position;
    Quat rotation;
    uint32_t version = 0, world = 0;
    bool valid = false;
};

struct BodyState {
    Rigidbody* body = nullptr;
    uint64_t sequence = 0;
    std::unique_ptr<btRigidBody> rigid;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> empty;
    std::unique_ptr<KinematicMotion> motion;
    ObjectTag tag;
    std::vector<ColliderState*> colliders; // all owned, registration order
    std::vector<ColliderState*> solids;    // child index -> collider
    Vec3 centerOfMass;                     // in the object's axes, world units
    Vec3 shapeScale;
    bool shapeDirty = true;
    bool inWorld = false;
    bool live = false;
    uint32_t seenVersion = ~0u;
    Vec3 lastPosition;
    Quat lastRotation;
    uint32_t seenWorld = ~0u; // as a collider's
    WrittenPose written;
    const Transform* lastParent = nullptr;
    int depth = 0; // bodies above it in the hierarchy, for the write-back order

    // A continuous body's pose before the step, where its trigger sweep starts.
    btTransform sweepFrom = btTransform::getIdentity();
    bool sweepArmed = false;

    // Velocity changes asked for by Force/Acceleration modes, spread over the next step.
    Vec3 pendingForce, pendingAcceleration, pendingTorque, pendingAngularAcceleration;
    // Impulse and VelocityChange pushes since the last step: the step decides whether they wake
    // the body or its resting contacts hold them. An awake body has them in its velocity at
    // once; a sleeping one keeps them deferred until they wake it.
    Vec3 pushedVelocity, deferredVelocity;
};

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

inline uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < Layers::Count ? 1u << layer : 0u;
}
inline uint32_t LayerRow(int layer) {
    uint32_t row = 0;
    for (int b = 0; b < Layers::Count; ++b)
        if (Layers::Collide(layer, b)) row |= 1u << b;
    return row;
}

inline const ObjectTag* TagOf(const btCollisionObject* o) {
    return static_cast<const ObjectTag*>(o->getUserPointer());
}
