// The GPU's view-projection agrees with the camera component's own projection, so what is
// drawn is where touches and screen-space effects think it is.
#include "engine/core/Camera.h"
#include "engine/core/Screen.h"
#include "engine/render/ViewOffset.h"
#include "engine/render/backend/ViewProjection.h"
#include "tests/support/SceneTest.h"

namespace {

class Projection : public SceneTest {};

TEST_F(Projection, MatchesTheCameraInPixelsAndDepthOrder) {
    engine.GetScreen().SetSize(540, 960);
    SceneObject& o = Spawn("Camera", [](SceneObject& c) {
        c.AddComponent<Camera>(
            CameraDef{.fieldOfView = 55, .nearClipPlane = 0.5f, .farClipPlane = 500});
    });
    o.GetTransform().SetPosition({-14, 10, -16});
    o.GetTransform().SetEulerAngles({18, 40, 0});
    const Camera& camera = *o.GetComponent<Camera>();
    const CameraView view = MakeCameraView(camera, 540.0f / 960.0f);

    float lastDepth = -2;
    for (Vec3 world : {Vec3{0, 0, 0}, Vec3{3, 5, 10}, Vec3{-6, 1, 30}, Vec3{20, -2, 80}}) {
        const Vec3 ndc = view.viewProjection.Project(world);
        const Vec3 expected = camera.WorldToScreenPoint(world);
        ASSERT_GT(expected.z, 0);
        EXPECT_NEAR((ndc.x * 0.5f + 0.5f) * 540, expected.x, 0.05f);
        EXPECT_NEAR((ndc.y * 0.5f + 0.5f) * 960, expected.y, 0.05f);
        EXPECT_GT(ndc.z, -1);
        EXPECT_LT(ndc.z, 1);
        // Further along the view: deeper.
        EXPECT_GT(ndc.z, lastDepth);
        lastDepth = ndc.z;
    }
    // The near and far planes land on the ends of the depth range.
    const Vec3 eye = o.GetTransform().Position(), fwd = o.GetTransform().Forward();
    EXPECT_NEAR(view.viewProjection.Project(eye + fwd * 0.5f).z, -1, 1e-4f);
    EXPECT_NEAR(view.viewProjection.Project(eye + fwd * 500).z, 1, 1e-3f);
}

// A ViewOffset moves the drawn eye along the camera's own axes; the camera stays where it is.
TEST_F(Projection, AViewOffsetMovesTheDrawnEyeOnly) {
    SceneObject& o = Spawn("Camera", [](SceneObject& c) { c.AddComponent<Camera>(); });
    o.GetTransform().SetPosition({-14, 10, -16});
    o.GetTransform().SetEulerAngles({18, 40, 0});
    const Camera& camera = *o.GetComponent<Camera>();
    const CameraView before = MakeCameraView(camera, 0.5625f);
    o.AddComponent<ViewOffset>().SetOffset({0.5f, -0.25f, 0});
    const CameraView after = MakeCameraView(camera, 0.5625f);
    const Vec3 moved = after.eye - before.eye;
    EXPECT_NEAR(Dot(moved, before.right), 0.5f, 1e-5f);
    EXPECT_NEAR(Dot(moved, before.up), -0.25f, 1e-5f);
    EXPECT_NEAR(Dot(moved, before.forward), 0, 1e-5f);
    EXPECT_EQ(after.forward.z, before.forward.z) << "it moves, never turns";
    EXPECT_EQ(o.GetTransform().Position().x, -14);
}

} // namespace
