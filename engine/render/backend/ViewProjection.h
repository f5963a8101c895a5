// The camera's view and projection as one matrix for the GPU, built to agree with the camera
// component's own projection (forward is +z, screen y up), and the camera's axes for
// billboards and the sky.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/FramePoses.h"

class Camera;

// Column-major, as GL takes it.
struct Mat4 {
    float m[16]{};
    static Mat4 Identity();
    Mat4 operator*(const Mat4& o) const;
    // The point through the matrix, divided by w: normalised device coordinates.
    Vec3 Project(Vec3 p) const;
};

struct CameraView {
    Mat4 viewProjection;
    Vec3 eye, right, up, forward;
    float tanHalfFovY = 0, aspect = 1;
    float nearPlane = 0.3f, farPlane = 1000;
};

// From the camera's world pose, moved by `shift` when it is drawn between two frames, and by
// the camera's ViewOffset when it has one.
CameraView MakeCameraView(const Camera& camera, float aspect, const PoseShift& shift = {});
