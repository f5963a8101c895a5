// Box, sphere and capsule colliders. A collider belongs to the nearest rigid body on its own
// object or an ancestor, and is static when there is none. A trigger collider gives no contact
// response and reports trigger-enter notices instead of collision-enter ones. Inactive objects'
// colliders leave the world until they are active again.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Bounds.h"

#include <memory>
#include <optional>

class PhysicsWorld;
class Rigidbody;
struct ColliderState;

class Collider : public Component {
public:
    ~Collider() override;

    bool IsTrigger() const { return _isTrigger; }
    // Takes effect from the next physics step.
    void SetTrigger(bool trigger);
    // Offset of the shape in the object's own axes (scaled with the object).
    Vec3 Center() const { return _center; }
    void SetCenter(Vec3 center);

    // The body this collider is part of now; null for a static collider.
    Rigidbody* AttachedRigidbody() const;
    // World-space axis-aligned bounds from the current transform.
    Bounds GetBounds() const;
    Vec3 ClosestPointOnBounds(Vec3 point) const { return GetBounds().ClosestPoint(point); }

protected:
    Collider(Vec3 center, bool isTrigger);

    enum class Kind { Box, Sphere, Capsule };
    virtual Kind ShapeKind() const = 0;
    // Half-extents of the shape's own box, before the object's rotation, scale applied.
    virtual Vec3 LocalHalfExtents(Vec3 scale) const = 0;
    // The shape changed size: rebuild it at the next step.
    void ShapeChanged();

    void Awake() final;
    void OnDestroy() final;

private:
    friend class BodySync;

    Vec3 _center;
    bool _isTrigger = false;
    std::unique_ptr<ColliderState> _state;
    PhysicsWorld* _world = nullptr;
};

struct BoxColliderDef {
    Vec3 center;
    Vec3 size = Vec3::One();
    bool isTrigger = false;
};

class BoxCollider final : public Collider {
public:
    explicit BoxCollider(BoxColliderDef def = {});
    Vec3 Size() const { return _size; }
    void SetSize(Vec3 size);

protected:
    Kind ShapeKind() const override { return Kind::Box; }
    Vec3 LocalHalfExtents(Vec3 scale) const override;

private:
    Vec3 _size;
};

struct SphereColliderDef {
    Vec3 center;
    float radius = 0.5f;
    bool isTrigger = false;
};

// Scaled by the largest of the object's three scale factors, so it stays a sphere.
class SphereCollider final : public Collider {
public:
    explicit SphereCollider(SphereColliderDef def = {});
    float Radius() const { return _radius; }
    void SetRadius(float radius);

protected:
    Kind ShapeKind() const override { return Kind::Sphere; }
    Vec3 LocalHalfExtents(Vec3 scale) const override;

private:
    float _radius;
};

struct CapsuleColliderDef {
    Vec3 center;
    float radius = 0.5f;
    float height = 2;  // end to end, caps included
    int direction = 1; // the long axis: 0 x, 1 y, 2 z
    bool isTrigger = false;
};

class CapsuleCollider final : public Collider {
public:
    explicit CapsuleCollider(CapsuleColliderDef def = {});
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);
    int Direction() const { return _direction; }
    void SetDirection(int axis);

protected:
    Kind ShapeKind() const override { return Kind::Capsule; }
    Vec3 LocalHalfExtents(Vec3 scale) const override;

private:
    float _radius;
    float _height;
    int _direction;
};

// The box around every collider on `object` and below it, inactive ones too; none when it has
// none.
std::optional<Bounds> CollidersBounds(const SceneObject& object);
