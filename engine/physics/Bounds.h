// An axis-aligned box in world space: a collider's bounds.
#pragma once

#include "engine/core/Math.h"

struct Bounds {
    Vec3 center;
    Vec3 extents; // half the size along each axis, never negative

    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    bool Contains(Vec3 point) const;
    // The point of the box nearest to `point`; a point inside is its own closest point.
    Vec3 ClosestPoint(Vec3 point) const;
};
