// The camera component: a perspective view from its object's world pose (looking along the
// object's forward, +z) with a vertical field of view, and the conversions between world points
// and screen pixels for its engine's screen size.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

struct Ray {
    Vec3 origin{};
    Vec3 direction{}; // unit length
};

struct CameraDef {
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
};

class Camera final : public Component {
public:
    explicit Camera(CameraDef def = {});

    // The first camera on an active object of `scene`; null when there is none.
    static Camera* Main(const Scene& scene);

    float FieldOfView() const { return _fieldOfView; }
    // Clamped to (0, 179] degrees: wider has no perspective projection.
    void SetFieldOfView(float degrees);
    float NearClipPlane() const { return _near; }
    float FarClipPlane() const { return _far; }
    void SetClipPlanes(float nearPlane, float farPlane);
    // Width over height of the screen.
    float Aspect() const;

    // Screen pixels (x, y from the bottom-left corner) and, in z, the distance in front of the
    // camera in world units; points behind the camera have a negative z.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // The inverse: z is the distance in front of the camera at which to place the point.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // The ray from the camera through the pixel (x, y); z of `screen` is ignored.
    Ray ScreenPointToRay(Vec3 screen) const;

private:
    float _fieldOfView = 60;
    float _near = 0.3f;
    float _far = 1000;
};
