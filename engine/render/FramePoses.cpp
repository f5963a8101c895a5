/*
 * Keeps the last two world poses per object slot, each entry stamped with the capture that wrote
 * it, so that Shift blends only objects seen in both of the latest two captures.
 */
#include "engine/render/FramePoses.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

void FramePoses::Capture(const Scene& scene) {
    ++_frame;
    // The world moved back since the last capture: so do the poses kept from before it.
    const DVec3& offset = scene.OriginOffset();
    // Old offset minus new: when x goes from 0 to 100, kept positions move by -100, so the jump is
    // not mistaken for a cut.
    const Vec3 moved{static_cast<float>(_offset.x - offset.x),
                     static_cast<float>(_offset.y - offset.y),
                     static_cast<float>(_offset.z - offset.z)};
    if (moved != Vec3{})
        for (Entry& e : _entries) e.position += moved;
    _offset = offset;
    for (const auto& object : scene.Objects()) {
        if (!object->ActiveInHierarchy() || object->IsDestroyed()) continue;
        const HandleId id = object->Id();
        if (id.index >= _entries.size()) _entries.resize(id.index + 1);
        Entry& e = _entries[id.index];
        const Transform& t = object->GetTransform();
        const Vec3 position = t.Position();
        const Quat rotation = t.Rotation();
        // Decided before the fields below are overwritten; an object skipped by even one capture
        // starts afresh.
        e.hasPrevious =
            e.id == id && e.frame + 1 == _frame && (position - e.position).Length() <= CUT_DISTANCE;
        e.previousPosition = e.position;
        e.previousRotation = e.rotation;
        e.position = position;
        e.rotation = rotation;
        e.id = id;
        e.frame = _frame;
    }
}

PoseShift FramePoses::Shift(const SceneObject& object, float blend) const {
    const HandleId id = object.Id();
    if (blend >= 1 || id.index >= _entries.size()) return {};
    const Entry& e = _entries[id.index];
    if (!(e.id == id) || e.frame != _frame || !e.hasPrevious) return {};
    const float t = Clamp01(blend);
    const Quat rotation = Slerp(e.previousRotation, e.rotation, t);
    // With x 2 before, 4 now and blend 0.25, `to.x` is 2.5, so without rotation a point at 5 is
    // drawn at 3.5.
    return {.from = e.position,
            .to = Lerp(e.previousPosition, e.position, t),
            .turn = (rotation * e.rotation.Inverse()).Normalized(),
            .moves = true};
}
