/*
 * Projects known points through a camera and checks the pixels and depth that come out, the way
 * back from screen to world, the choice of main camera and the limits on the field of view. The
 * tests spawn their cameras through SpawnCamera, and projection depends on the engine's shared
 * screen size, so the fixture's destructor puts the default size back after a test that changed
 * it.
 */
#include "engine/core/Camera.h"
#include "engine/core/Screen.h"

#include "tests/support/SceneTest.h"

class CameraTest : public SceneTest {
protected:
    Camera& SpawnCamera(const char* name = "Camera", CameraDef def = {}) {
        return *Spawn(name, [&](SceneObject& o) {
                    o.AddComponent<Camera>(def);
                }).GetComponent<Camera>();
    }
    ~CameraTest() override {
        engine.GetScreen().SetSize(Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT);
    }
};

TEST_F(CameraTest, PointsOnTheViewAxisAndEdgesLandWhereTheFieldOfViewSays) {
    Camera& cam = SpawnCamera("Camera", {.fieldOfView = 90});
    cam.GetTransform().SetPosition({0, 1, -10});
    Vec3 centre = cam.WorldToScreenPoint({0, 1, 0});
    // The centre is half of a 540 by 960 screen, and z is the distance along the view axis: 0 -
    // (-10) = 10.
    EXPECT_NEAR(centre.x, 270, 1e-3);
    EXPECT_NEAR(centre.y, 480, 1e-3);
    EXPECT_NEAR(centre.z, 10, 1e-4);
    // 90 degrees vertical: at distance 10 the top edge is 10 above the axis.
    EXPECT_NEAR(cam.WorldToScreenPoint({0, 11, 0}).y, 960, 1e-2);
    // The horizontal field follows the aspect ratio: at distance 10 the right edge is 10 * 540 /
    // 960 = 5.625 from the axis.
    EXPECT_NEAR(cam.WorldToScreenPoint({10 * 540.0f / 960.0f, 1, 0}).x, 540, 1e-2);
    EXPECT_LT(cam.WorldToScreenPoint({0, 1, -20}).z, 0) << "behind the camera";
}

TEST_F(CameraTest, ScreenAndWorldRoundTripForATurnedCamera) {
    engine.GetScreen().SetSize(800, 600);
    Camera& cam = SpawnCamera("Camera", {.fieldOfView = 50});
    cam.GetTransform().SetPositionAndRotation({3, 4, 5}, Quat::Euler({20, 130, 10}));
    for (Vec3 world : {Vec3{0, 0, 0}, Vec3{-2, 7, 1}, Vec3{10, 3, -4}}) {
        Vec3 screen = cam.WorldToScreenPoint(world);
        if (screen.z <= 0) continue;
        Vec3 back = cam.ScreenToWorldPoint(screen);
        EXPECT_NEAR(Distance(back, world), 0, 1e-3);

        Ray ray = cam.ScreenPointToRay(screen);
        Vec3 toPoint = (world - ray.origin).Normalized();
        EXPECT_NEAR(Dot(toPoint, ray.direction), 1, 1e-5) << "the ray passes through the point";
    }
}

TEST_F(CameraTest, MainIsTheFirstActiveCamera) {
    EXPECT_EQ(Camera::Main(engine.GetScene()), nullptr);
    Camera& first = SpawnCamera("First");
    Camera& second = SpawnCamera("Second");
    EXPECT_EQ(Camera::Main(engine.GetScene()), &first);
    first.GetObject().SetActive(false);
    EXPECT_EQ(Camera::Main(engine.GetScene()), &second);
}

TEST_F(CameraTest, FieldOfViewStaysInAUsableRange) {
    Camera& cam = SpawnCamera();
    cam.SetFieldOfView(200);
    // The upper bound is exact, while below only a value above zero is required.
    EXPECT_EQ(cam.FieldOfView(), 179);
    cam.SetFieldOfView(-5);
    EXPECT_GT(cam.FieldOfView(), 0);
    cam.SetFieldOfView(40);
    EXPECT_EQ(cam.FieldOfView(), 40);
}
