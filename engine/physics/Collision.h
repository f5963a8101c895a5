// The contact record handed to collision-enter steps. Pointers are valid during the step that
// receives the record; keep a Ref<T> to hold on to anything longer.
#pragma once

#include "engine/core/Math.h"

#include <vector>

class Collider;
class Rigidbody;
class SceneObject;

struct ContactPoint {
    Vec3 point;       // world position, midway between the two surfaces
    Vec3 normal;      // world direction pointing from the other collider towards this one
    float separation; // negative while the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    Collider* collider = nullptr;   // the other side's collider
    Rigidbody* rigidbody = nullptr; // the body that collider belongs to; null for a static one
    SceneObject* object = nullptr;  // the scene object of that body (of the collider when static)
    Vec3 relativeVelocity;          // the other side's velocity minus this side's
    std::vector<ContactPoint> contacts;
};
