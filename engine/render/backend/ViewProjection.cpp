/*
 * Turns a camera's pose and lens settings into one column-major clip matrix and the world axes it
 * was built from. MakeCameraView moves the pose by the frame shift, then by a ViewOffset if there
 * is one, and takes both the view matrix and the returned eye and axes from that moved pose, so
 * billboards and geometry agree.
 */
#include "engine/render/backend/ViewProjection.h"

#include "engine/core/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ViewOffset.h"

#include <cmath>

Mat4 Mat4::Identity() {
    Mat4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            // Element (row, c) sits at c * 4 + row, so a * b applies b first.
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

// The caller must keep w away from zero; for a camera matrix, w is the distance ahead of the eye.
Vec3 Mat4::Project(Vec3 p) const {
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    return {x / w, y / w, z / w};
}

CameraView MakeCameraView(const Camera& camera, float aspect, const PoseShift& shift) {
    const Transform& t = camera.GetTransform();
    CameraView v;
    v.eye = shift.Point(t.Position());
    const Quat q = t.Rotation();
    v.right = shift.Direction(q * Vec3::Right());
    v.up = shift.Direction(q * Vec3::Up());
    v.forward = shift.Direction(q * Vec3::Forward());
    // A shake moves what is drawn, never the camera itself.
    if (const ViewOffset* nudge = camera.GetObject().GetComponent<ViewOffset>()) {
        const Vec3 o = nudge->Offset();
        v.eye = v.eye + v.right * o.x + v.up * o.y + v.forward * o.z;
    }
    // An aspect of zero or less becomes 1, since proj.m[0] divides by it.
    v.aspect = aspect > 0 ? aspect : 1;
    v.tanHalfFovY = std::tan(camera.FieldOfView() * DEG2RAD * 0.5f);
    v.nearPlane = camera.NearClipPlane();
    v.farPlane = camera.FarClipPlane();

    // View: camera axes as rows, so x is right, y up and z the distance ahead.
    Mat4 view = Mat4::Identity();
    const Vec3 axes[3] = {v.right, v.up, v.forward};
    for (int row = 0; row < 3; ++row) {
        view.m[0 * 4 + row] = axes[row].x;
        view.m[1 * 4 + row] = axes[row].y;
        view.m[2 * 4 + row] = axes[row].z;
        // Moves the eye to the origin, measured along the camera's axes.
        view.m[3 * 4 + row] = -Dot(axes[row], v.eye);
    }
    // Projection with w = distance ahead; depth -1 at the near plane, 1 at the far one.
    const float n = v.nearPlane, f = v.farPlane;
    Mat4 proj;
    proj.m[0] = 1 / (v.tanHalfFovY * v.aspect);
    proj.m[5] = 1 / v.tanHalfFovY;
    // With n = 1 and f = 3 these terms are 2 and -3: z = 1 gives (2 - 3) / 1 = -1, and z = 3 gives
    // (6 - 3) / 3 = 1.
    proj.m[10] = (f + n) / (f - n);
    proj.m[11] = 1;
    proj.m[14] = -2 * f * n / (f - n);
    v.viewProjection = proj * view;
    return v;
}
