/*
 * Holds a shape's definition, lists it among its scene's looks from waking until destruction, and
 * places the unit shape in the world. Matrix and centre are worked out from the object's transform
 * at each call, so a moved object needs no update here.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/SceneLooks.h"

MeshRenderer::MeshRenderer(MeshRendererDef def) : _def(def) {}

void MeshRenderer::Awake() { scene_looks::Add(*this); }
void MeshRenderer::OnDestroy() { scene_looks::Remove(*this); }

namespace {
// Columns of a rotation matrix: where the unit axes go.
void Axes(Quat q, Vec3 out[3]) {
    out[0] = q * Vec3::Right();
    out[1] = q * Vec3::Up();
    out[2] = q * Vec3::Forward();
}
} // namespace

void MeshRenderer::WorldMatrix(float out[12]) const {
    const Transform& t = GetTransform();
    const Vec3 scale = t.LossyScale();
    Vec3 world[3];
    Axes(t.Rotation(), world);
    Vec3 local[3];
    Axes(Quat::Euler(_def.rotation), local);
    // Column j of the full 3 x 3 part: objectRotation * objectScale * localRotation * size_j e_j.
    for (int j = 0; j < 3; ++j) {
        const float s = j == 0 ? _def.size.x : (j == 1 ? _def.size.y : _def.size.z);
        // The object's scale acts after the local turn, so uneven scale can shear a turned shape:
        // a unit x axis turned onto z is stretched by scale.z, not scale.x.
        const Vec3 inObject = Scale(local[j] * s, scale);
        const Vec3 col = world[0] * inObject.x + world[1] * inObject.y + world[2] * inObject.z;
        out[0 * 4 + j] = col.x;
        out[1 * 4 + j] = col.y;
        out[2 * 4 + j] = col.z;
    }
    const Vec3 c = WorldCenter();
    out[3] = c.x;
    out[7] = c.y;
    out[11] = c.z;
}

Vec3 MeshRenderer::WorldCenter() const { return GetTransform().TransformPoint(_def.center); }
