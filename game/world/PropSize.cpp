/*
 * Climbs from a collider to the prop that owns it, and turns a prop's collider bounds into one
 * length.
 */
#include "game/world/PropSize.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/world/Obstruction.h"
#include "game/world/ObstructionFirm.h"

#include <algorithm>
#include <cmath>
#include <optional>

const SceneObject* PropOf(const Collider& c) {
    for (const Transform* t = &c.GetObject().GetTransform(); t; t = t->Parent()) {
        const SceneObject& o = t->GetObject();
        if (o.GetComponent<Obstruction>() || o.GetComponent<ObstructionFirm>()) return &o;
    }
    return nullptr;
}

float PropSize(const SceneObject& prop) {
    const std::optional<Bounds> bounds = CollidersBounds(prop);
    if (!bounds) return 1;
    const Vec3 size = bounds->Size();
    // Sides of 2, 4 and 8 give 64, so 4. The floor keeps a flat prop, with a zero side, at 0.1.
    return std::cbrt(std::max(0.001f, size.x * size.y * size.z));
}
