/*
 * Tests and clamps points against the box one axis at a time, with the faces counted as inside.
 */
#include "engine/physics/Bounds.h"

bool Bounds::Contains(Vec3 p) const {
    Vec3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

Vec3 Bounds::ClosestPoint(Vec3 p) const {
    Vec3 lo = Min(), hi = Max();
    return {Clamp(p.x, lo.x, hi.x), Clamp(p.y, lo.y, hi.y), Clamp(p.z, lo.z, hi.z)};
}
