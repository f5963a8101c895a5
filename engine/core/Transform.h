// Position, rotation and scale of a scene object relative to its parent, and the world pose
// derived from the chain of parents. Every scene object has exactly one.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : _owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& GetObject() const { return *_owner; }
    Transform* Parent() const { return _parent; }
    const std::vector<Transform*>& Children() const { return _children; }
    Transform& Root();
    bool IsChildOf(const Transform& ancestor) const;
    // Re-parents under `parent` (null: the scene root). keepWorldPose keeps the world position,
    // rotation and (as far as it can be expressed) scale; otherwise the local values stay.
    void SetParent(Transform* parent, bool keepWorldPose = true);

    Vec3 LocalPosition() const { return _localPosition; }
    Quat LocalRotation() const { return _localRotation; }
    Vec3 LocalEulerAngles() const { return _localRotation.EulerAngles(); }
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
    void SetLocalScale(Vec3 s);

    Vec3 Position() const {
        if (!_worldValid) ComputeWorld();
        return _worldPosition;
    }
    Quat Rotation() const {
        if (!_worldValid) ComputeWorld();
        return _worldRotation;
    }
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    // Product of the scales up the chain; exact while no rotated parent scales unevenly.
    Vec3 LossyScale() const;
    void SetPosition(Vec3 world);
    void SetRotation(Quat world);
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    void SetPositionAndRotation(Vec3 world, Quat rotation);

    // Turns by `degrees` about `axis`, given in the object's own axes (selfSpace) or world axes.
    void Rotate(Vec3 axis, float degrees, bool selfSpace = true);

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    // Moves on at every write to this transform's own values, so that a system mirroring the
    // pose (a physics body) can tell a direct write from its own.
    uint32_t Version() const { return _version; }
    // Moves on whenever the cached world pose is dropped (a write here or above). While it
    // stays, Position() and Rotation() give what they gave when last read.
    uint32_t WorldVersion() const { return _worldVersion; }

private:
    friend class SceneObject;
    friend class Scene;
    void Detach();
    // The world pose below this transform moved: forget the cached poses of the subtree.
    void InvalidateWorld();
    void ComputeWorld() const;
    // After any write to the local values: whether they are exactly no move, turn or scale.
    void NoteLocalValues();

    SceneObject* _owner;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vec3 _localPosition;
    Quat _localRotation;
    Vec3 _localScale = Vec3::One();
    uint32_t _version = 0;
    // The local values are +0 position, the identity rotation and unit scale, to the bit (a
    // grouping object): TransformPoint passes a point through it as it is.
    bool _identity = true;
    // The world pose as last computed. A valid cache implies valid caches all the way up, so an
    // invalidation can stop at a transform already invalid.
    mutable Vec3 _worldPosition;
    mutable Quat _worldRotation;
    mutable bool _worldValid = false;
    uint32_t _worldVersion = 0;
};
