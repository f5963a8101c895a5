/*
 * Keeps a field of view and clip planes, and converts points through them and the object's pose.
 * Both conversions meet in camera space: world to screen divides by depth, screen to world
 * multiplies by it, and the picking ray builds on the latter. The screen size is read on each
 * call, so none is stored here.
 */
#include "engine/core/Camera.h"

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"

#include <cmath>

namespace {
// Keeps points on the camera plane from dividing by zero.
constexpr float MIN_DEPTH = 1e-6f;
} // namespace

Camera::Camera(CameraDef def) {
    SetFieldOfView(def.fieldOfView);
    SetClipPlanes(def.nearClipPlane, def.farClipPlane);
}

Camera* Camera::Main(const Scene& scene) { return scene.FindFirstActive<Camera>(); }

void Camera::SetFieldOfView(float degrees) {
    // Infinity or not-a-number keeps the previous angle.
    _fieldOfView = std::isfinite(degrees) ? Clamp(degrees, 1e-3f, 179.0f) : _fieldOfView;
}

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
    // Not-a-number fails either comparison and takes the fallback. Near 0.3 with far 0.1 gives far
    // 0.6.
    _near = nearPlane > MIN_DEPTH ? nearPlane : MIN_DEPTH;
    _far = farPlane > _near ? farPlane : _near * 2;
}

float Camera::Aspect() const {
    return static_cast<float>(GetScreen().Width()) / static_cast<float>(GetScreen().Height());
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Transform& t = GetTransform();
    Vec3 local = t.Rotation().Inverse() * (world - t.Position());
    float depth = local.z;
    // Only the divisor is nudged, keeping its sign; the returned z is the unchanged depth.
    if (std::fabs(depth) < MIN_DEPTH) depth = depth < 0 ? -MIN_DEPTH : MIN_DEPTH;
    float halfHeight = std::tan(_fieldOfView * 0.5f * DEG2RAD);
    float ndcX = local.x / (depth * halfHeight * Aspect());
    // At 90 degrees halfHeight is 1, so y 1 at depth 2 gives 0.5, three quarters up the screen.
    float ndcY = local.y / (depth * halfHeight);
    return {(ndcX + 1) * 0.5f * static_cast<float>(GetScreen().Width()),
            (ndcY + 1) * 0.5f * static_cast<float>(GetScreen().Height()), local.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    float halfHeight = std::tan(_fieldOfView * 0.5f * DEG2RAD);
    float ndcX = screen.x / static_cast<float>(GetScreen().Width()) * 2 - 1;
    float ndcY = screen.y / static_cast<float>(GetScreen().Height()) * 2 - 1;
    Vec3 local{ndcX * halfHeight * Aspect() * screen.z, ndcY * halfHeight * screen.z, screen.z};
    // The view ignores the object's scale, like the projection above.
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

Ray Camera::ScreenPointToRay(Vec3 screen) const {
    // Starts on the near plane, as a picking ray should.
    Vec3 onNear = ScreenToWorldPoint({screen.x, screen.y, _near});
    Vec3 origin = GetTransform().Position();
    return {onNear, (onNear - origin).Normalized()};
}
