/*
 * Holds collider settings within valid ranges and works out world-space bounds from them and the
 * object's transform. A setter stores its value and then, through ShapeChanged, marks the collider
 * dirty in the world that Awake joined; before Awake and after OnDestroy there is no world, so the
 * value is just stored. GetBounds asks the concrete shape for scaled half-extents through
 * LocalHalfExtents and applies the rotation itself, by a different rule for each kind of shape.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsState.h"

#include <algorithm>
#include <cmath>

namespace {
float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
// A NaN fails the comparison, so it becomes 0 as well.
float NonNegative(float v) { return v > 0 ? v : 0; }
} // namespace

Collider::Collider(Vec3 center, bool isTrigger) : _center(center), _isTrigger(isTrigger) {}

Collider::~Collider() = default;

void Collider::Awake() {
    _world = &PhysicsWorld::Ensure(GetEngine());
    _world->Register(*this);
}

void Collider::OnDestroy() {
    // A collider that never woke has no world to leave.
    if (_world) _world->Unregister(*this);
    _world = nullptr;
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == _isTrigger) return;
    _isTrigger = trigger;
    if (_world) GetObject().GetScene().NoteStructureChange(); // the physics looks at the next step
}

void Collider::SetCenter(Vec3 center) {
    _center = center;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (_world) _world->MarkColliderDirty(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
    if (_world && _state) {
        // Ownership may be out of date after bodies or colliders came or went, so it is resolved
        // before the owner is read.
        _world->Flush();
        return _state->owner ? _state->owner->body : nullptr;
    }
    // Not in the world (never active): the body it would join.
    return GetObject().GetComponentInParent<Rigidbody>();
}

Bounds Collider::GetBounds() const {
    const Transform& t = GetTransform();
    Vec3 center = t.TransformPoint(_center);
    Quat rotation = t.Rotation();
    Vec3 he = LocalHalfExtents(t.LossyScale());
    // Rotation cannot change a sphere's box, and its three half-extents are equal.
    if (ShapeKind() == Kind::Sphere) return {center, he};
    if (ShapeKind() == Kind::Capsule) {
        // The segment between the cap centres, grown by the radius.
        int axis = static_cast<const CapsuleCollider*>(this)->Direction();
        float half = axis == 0 ? he.x : axis == 1 ? he.y : he.z;
        // The two half-extents across the axis are equal, so either one gives the radius.
        float radius = axis == 0 ? he.y : he.x;
        Vec3 local = axis == 0 ? Vec3::Right() : axis == 1 ? Vec3::Up() : Vec3::Forward();
        // An upright capsule with half height 1 and radius 0.5 has a half segment of 0.5; rolled
        // 90 degrees about z it gives (0.5, 0, 0), so the extents become (1, 0.5, 0.5).
        Vec3 segment = Abs(rotation * (local * NonNegative(half - radius)));
        return {center, segment + Vec3::One() * radius};
    }
    // A rotated box: each world axis takes the projections of the three box axes.
    Vec3 x = Abs(rotation * Vec3{he.x, 0, 0});
    Vec3 y = Abs(rotation * Vec3{0, he.y, 0});
    Vec3 z = Abs(rotation * Vec3{0, 0, he.z});
    // A box with half-extents (1, 1, 1) turned 45 degrees about z gives about (1.41, 1.41, 1).
    return {center, x + y + z};
}

BoxCollider::BoxCollider(BoxColliderDef def)
    : Collider(def.center, def.isTrigger), _size(Abs(def.size)) {}

void BoxCollider::SetSize(Vec3 size) {
    _size = Abs(size);
    ShapeChanged();
}

// Taking the absolute scale keeps the extents positive on an object mirrored by a negative scale.
Vec3 BoxCollider::LocalHalfExtents(Vec3 scale) const { return Scale(_size, Abs(scale)) * 0.5f; }

SphereCollider::SphereCollider(SphereColliderDef def)
    : Collider(def.center, def.isTrigger), _radius(NonNegative(def.radius)) {}

void SphereCollider::SetRadius(float radius) {
    _radius = NonNegative(radius);
    ShapeChanged();
}

Vec3 SphereCollider::LocalHalfExtents(Vec3 scale) const {
    float r = _radius * std::max(MaxAbs(scale.x, scale.y), std::fabs(scale.z));
    return {r, r, r};
}

CapsuleCollider::CapsuleCollider(CapsuleColliderDef def)
    : Collider(def.center, def.isTrigger), _radius(NonNegative(def.radius)),
      _height(NonNegative(def.height)), _direction(std::clamp(def.direction, 0, 2)) {}

void CapsuleCollider::SetRadius(float radius) {
    _radius = NonNegative(radius);
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
    _height = NonNegative(height);
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
    _direction = std::clamp(axis, 0, 2);
    ShapeChanged();
}

// (radius, half height) laid along the capsule's axis; the height never drops below the caps.
Vec3 CapsuleCollider::LocalHalfExtents(Vec3 scale) const {
    Vec3 s = Abs(scale);
    float along = _direction == 0 ? s.x : _direction == 1 ? s.y : s.z;
    float across = _direction == 0   ? std::max(s.y, s.z)
                   : _direction == 1 ? std::max(s.x, s.z)
                                     : std::max(s.x, s.y);
    float r = _radius * across;
    // With radius 0.5, height 2 and scale (3, 1, 1) along y, r is 1.5 while the scaled half height
    // is only 1, so half rises to 1.5 and the shape becomes a sphere.
    float half = std::max(_height * along * 0.5f, r);
    if (_direction == 0) return {half, r, r};
    if (_direction == 1) return {r, half, r};
    return {r, r, half};
}

std::optional<Bounds> CollidersBounds(const SceneObject& object) {
    std::optional<Vec3> lo, hi;
    for (const Collider* c : object.GetComponentsInChildren<Collider>(true)) {
        const Bounds b = c->GetBounds();
        const Vec3 a = b.Min(), z = b.Max();
        // The first collider sets both corners; starting from zero instead would pull the world
        // origin into the box.
        lo = lo ? Vec3{std::min(lo->x, a.x), std::min(lo->y, a.y), std::min(lo->z, a.z)} : a;
        hi = hi ? Vec3{std::max(hi->x, z.x), std::max(hi->y, z.y), std::max(hi->z, z.z)} : z;
    }
    if (!lo) return std::nullopt;
    return Bounds{.center = (*lo + *hi) * 0.5f, .extents = (*hi - *lo) * 0.5f};
}
