/*
 * Builds one scene twice, each time in a new engine, and demands that every body ends with the
 * same position and velocity down to the last bit. The run lambda owns its engine, so the first is
 * gone before the second starts, and nothing but the output vectors outlives a run.
 */
#include "tests/support/PhysicsTest.h"

#include <cstring>

// Runs outside a fixture: one engine at a time.
TEST(PhysicsDeterminism, SameSceneGivesBitIdenticalRuns) {
    auto run = [](std::vector<Vec3>& out) {
        Engine engine(OneStepPerFrame());
        Scene& scene = engine.GetScene();
        std::vector<Rigidbody*> bodies;
        scene.Spawn("Ground", [](SceneObject& o) {
            o.GetTransform().SetPosition({0, -0.5f, 0});
            o.AddComponent<BoxCollider>(BoxColliderDef{.size = {40, 1, 40}});
        });
        // Placement, angles and collider kind come from i alone; a random or time-based value here
        // would make the two runs differ by themselves.
        for (int i = 0; i < 40; ++i) {
            SceneObject& o = scene.Spawn("Box", [&](SceneObject& o) {
                o.GetTransform().SetPosition({0.3f * (i % 4), 1.0f + 1.1f * i, 0.2f * (i % 3)});
                o.GetTransform().SetEulerAngles({7.0f * i, 11.0f * i, 0});
                bodies.push_back(&o.AddComponent<Rigidbody>());
                if (i % 2)
                    o.AddComponent<SphereCollider>();
                else
                    o.AddComponent<BoxCollider>();
            });
            (void)o;
        }
        bodies[3]->AddExplosionForce(8, {0, 2, 0}, 20, 1, ForceMode::VelocityChange);
        engine.RunFrames(150);
        for (Rigidbody* b : bodies) {
            out.push_back(b->GetTransform().Position());
            out.push_back(b->Velocity());
        }
    };
    std::vector<Vec3> first, second;
    run(first);
    run(second);
    ASSERT_EQ(first.size(), second.size());
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different here. The
    // size check must come first, since this reads first.size() elements from both vectors.
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(Vec3)));
}
