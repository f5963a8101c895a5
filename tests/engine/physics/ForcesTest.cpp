#include "tests/support/PhysicsTest.h"
#include "tests/support/Vec3Near.h"

namespace {
constexpr float EPS = 1e-4f;

struct ForcesTest : PhysicsTest {
    Rigidbody& FloatingBox(Vec3 position, RigidbodyDef def = {.useGravity = false}) {
        return *SpawnBox("Box", position, {}, &def).GetComponent<Rigidbody>();
    }
};
} // namespace

TEST_F(ForcesTest, ExplosionChangesVelocityByDistanceAndUpwardModifier) {
    // Strength 5 at the centre (origin), radius 10, falling linearly to 0 at the radius.
    struct Case {
        Vec3 body;
        float upwards;
        Vec3 expected;
    };
    const Case cases[] = {
        {{5, 0, 0}, 0, {2.5f, 0, 0}},    // halfway out: half the strength
        {{3, 0, 0}, 4, {2.1f, 2.8f, 0}}, // centre lowered by 4: tipped up along (3, 4)
        {{0, 0, 0}, 1, {0, 5, 0}},       // at the centre: straight up, full strength
        {{0, 0, -8}, 0, {0, 0, -1}},     // works along any axis
        {{10, 0, 0}, 0, {0, 0, 0}},      // at the radius: nothing
        {{12, 0, 0}, 1, {0, 0, 0}},      // beyond it: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "body at " << c.body.x << "," << c.body.z << " upwards " << c.upwards);
        Rigidbody& body = FloatingBox(c.body);
        body.AddExplosionForce(5, {0, 0, 0}, 10, c.upwards, ForceMode::VelocityChange);
        EXPECT_THAT(body.Velocity(), Vec3Near(c.expected, EPS));
        Step();
        EXPECT_THAT(body.Velocity(),
                    Vec3Near(c.expected, EPS)); // a velocity change, not a one-step push
        scene().Destroy(body.GetObject());
        Step();
    }
}

TEST_F(ForcesTest, ExplosionIgnoresMass) {
    RigidbodyDef heavy{.mass = 50, .useGravity = false};
    Rigidbody& body = FloatingBox({5, 0, 0}, heavy);
    body.AddExplosionForce(5, {0, 0, 0}, 10, 0, ForceMode::VelocityChange);
    EXPECT_THAT(body.Velocity(), Vec3Near({2.5f, 0, 0}, EPS));
}

TEST_F(ForcesTest, ForceAtPositionOffCentreAddsVelocityAndSpin) {
    Rigidbody& body = FloatingBox({0, 0, 0}, {.useGravity = false, .maxAngularVelocity = 100});
    body.AddForceAtPosition({0, 0, 2}, {1, 0, 0}, ForceMode::VelocityChange);
    EXPECT_THAT(body.Velocity(), Vec3Near({0, 0, 2}, EPS));
    EXPECT_THAT(body.AngularVelocity(), Vec3Near({0, -2, 0}, EPS)); // (1, 0, 0) x (0, 0, 2)

    Step(5);
    EXPECT_GT(Angle(body.GetTransform().Rotation(), Quat::Identity()), 5.0f);
    EXPECT_GT(body.GetTransform().Position().z, 0.1f);

    // Through the centre of mass: no spin at all.
    Rigidbody& other = FloatingBox({5, 0, 0});
    other.AddForceAtPosition({0, 3, 0}, {5, 0, 0}, ForceMode::VelocityChange);
    EXPECT_THAT(other.AngularVelocity(), Vec3Near({0, 0, 0}, EPS));
}

TEST_F(ForcesTest, ForceModesScaleWithMassAndStep) {
    RigidbodyDef def{.mass = 2, .useGravity = false};
    Rigidbody& body = FloatingBox({0, 0, 0}, def);
    body.AddForce({4, 0, 0}, ForceMode::Impulse);
    EXPECT_THAT(body.Velocity(), Vec3Near({2, 0, 0}, EPS));
    body.AddForce({10, 0, 0}, ForceMode::Force); // 10 N on 2 kg for one 0.02 s step
    Step();
    EXPECT_THAT(body.Velocity(), Vec3Near({2.1f, 0, 0}, EPS));
    Step();
    EXPECT_THAT(body.Velocity(), Vec3Near({2.1f, 0, 0}, EPS)); // a force lasts one step
}

TEST_F(ForcesTest, TorqueImpulseUsesTheTurnedBodysInertia) {
    // A 4 x 0.5 x 0.5 rod stood upright: about the vertical it is its long axis, so
    // I = m (0.5² + 0.5²) / 12 and a unit impulse gives 24 radians/second.
    SceneObject& rod = Spawn("Rod", [](SceneObject& o) {
        o.GetTransform().SetEulerAngles({0, 0, 90});
        o.AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false, .maxAngularVelocity = 100});
        o.AddComponent<BoxCollider>(BoxColliderDef{.size = {4, 0.5f, 0.5f}});
    });
    Rigidbody& body = *rod.GetComponent<Rigidbody>();
    body.AddTorque({0, 1, 0}, ForceMode::Impulse);
    EXPECT_THAT(body.AngularVelocity(), Vec3Near({0, 24, 0}, 0.2f));
}

TEST_F(ForcesTest, MaxAngularVelocityIsEnforcedEveryStep) {
    Rigidbody& body = FloatingBox({0, 0, 0});
    body.SetAngularVelocity({0, 50, 0});
    Step();
    EXPECT_NEAR(body.AngularVelocity().Length(), 7, EPS); // the default limit

    body.SetMaxAngularVelocity(100);
    body.AddTorque({0, 43, 0}, ForceMode::VelocityChange);
    Step();
    EXPECT_NEAR(body.AngularVelocity().y, 50, EPS);
    body.SetAngularVelocity({0, 0, 300});
    Step();
    EXPECT_NEAR(body.AngularVelocity().Length(), 100, EPS);
}

TEST_F(ForcesTest, KinematicBodiesIgnoreForcesAndVelocity) {
    Rigidbody& body = FloatingBox({0, 0, 0}, {.isKinematic = true});
    body.AddForce({5, 0, 0}, ForceMode::VelocityChange);
    body.AddExplosionForce(5, {-1, 0, 0}, 10, 0, ForceMode::VelocityChange);
    body.SetVelocity({1, 1, 1});
    Step(3);
    EXPECT_THAT(body.Velocity(), Vec3Near({0, 0, 0}, EPS));
    EXPECT_THAT(body.GetTransform().Position(), Vec3Near({0, 0, 0}, EPS));
}

TEST_F(ForcesTest, BadMassIsRefusedWithAnError) {
    Rigidbody& body = FloatingBox({0, 0, 0}, {.mass = 3});
    for (float bad : {0.0f, -1.0f, std::nanf("")}) body.SetMass(bad);
    EXPECT_EQ(body.Mass(), 3);
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
}
