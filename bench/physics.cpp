// The same pile of dynamic boxes falling on a ground box, stepped by bare Bullet and through
// our layer (components on every body, transforms written back, contact notices delivered).
// Only the stepping is timed; building and tearing down the scene is not.
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {
constexpr int STEPS = 240; // four seconds at 1/60: falling, piling up, settling
constexpr float STEP = 1.0f / 60.0f;

// Box i of the pile: a 10 x 10 grid per storey, a little apart and slightly turned.
Vec3 BoxPosition(int i) {
    int storey = i / 100, cell = i % 100;
    return {(cell % 10) * 1.2f - 6, 0.6f + storey * 1.2f, (cell / 10) * 1.2f - 6};
}
Vec3 BoxAngles(int i) { return {float(i % 7) * 5, float(i % 11) * 7, 0}; }

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BareBullet(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
        world.setGravity({0, -9.81f, 0});
        world.getSolverInfo().m_numIterations = 20; // as the engine's world is set up
        btBoxShape groundShape({50, 0.5f, 50});
        btCollisionObject ground;
        ground.setCollisionShape(&groundShape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}));
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        std::vector<std::unique_ptr<btBoxShape>> shapes;
        std::vector<std::unique_ptr<btDefaultMotionState>> motions;
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        for (int i = 0; i < count; ++i) {
            Vec3 p = BoxPosition(i);
            Quat q = Quat::Euler(BoxAngles(i)).Normalized(); // as a transform stores it
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
            motions.push_back(std::make_unique<btDefaultMotionState>(
                btTransform(btQuaternion(q.x, q.y, q.z, q.w), {p.x, p.y, p.z})));
            btVector3 inertia;
            shapes.back()->calculateLocalInertia(1, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1, motions.back().get(),
                                                          shapes.back().get(), inertia);
            info.m_friction = 0.6f;
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(bodies.back().get());
        }
        world.addCollisionObject(&ground); // last, as our layer adds static colliders
        world.stepSimulation(STEP, 0);     // matches the layer's untimed first frame
        auto start = std::chrono::steady_clock::now();
        for (int s = 1; s < STEPS; ++s) world.stepSimulation(STEP, 0);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
        int awake = 0;
        double height = 0;
        for (auto& b : bodies) {
            awake += b->isActive();
            height += b->getWorldTransform().getOrigin().y();
        }
        state.counters["awake"] = awake;
        state.counters["height"] = height / count;
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(&ground);
    }
    state.counters["steps"] = STEPS;
}

// What a game component on every body looks like to the engine: it listens for contacts.
class Listener : public Component {
public:
    int hits = 0;

protected:
    void OnCollisionEnter(const Collision&) override { ++hits; }
};

// `wholeFrames`: time engine frames (one physics step each, plus the scene's per-frame steps
// of every component) instead of the physics steps alone.
void Layer(benchmark::State& state, bool wholeFrames) {
    int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        EngineConfig config;
        config.frameDelta = STEP;
        auto engine = std::make_unique<Engine>(config);
        engine->GetTime().SetFixedStep(STEP);
        Scene& scene = engine->GetScene();
        std::vector<Rigidbody*> bodies;
        scene.Spawn("Ground", [](SceneObject& o) {
            o.GetTransform().SetPosition({0, -0.5f, 0});
            o.AddComponent<BoxCollider>(BoxColliderDef{.size = {100, 1, 100}});
        });
        for (int i = 0; i < count; ++i) {
            scene.Spawn("Box", [&](SceneObject& o) {
                o.GetTransform().SetPosition(BoxPosition(i));
                o.GetTransform().SetEulerAngles(BoxAngles(i));
                // Bare Bullet has no spin limit; without one here both runs simulate the same
                // pile, so the difference is the layer's cost and not a different scene.
                bodies.push_back(
                    &o.AddComponent<Rigidbody>(RigidbodyDef{.maxAngularVelocity = 1e9f}));
                o.AddComponent<BoxCollider>();
                o.AddComponent<Listener>();
            });
        }
        engine->RunFrame(); // first-frame steps and the first physics step
        auto start = std::chrono::steady_clock::now();
        if (wholeFrames) {
            engine->RunFrames(STEPS - 1);
        } else {
            PhysicsWorld& world = PhysicsWorld::Ensure(*engine);
            for (int s = 1; s < STEPS; ++s) world.FixedStep(STEP);
        }
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
        int awake = 0;
        double height = 0;
        for (Rigidbody* b : bodies) {
            awake += !b->IsSleeping();
            height += b->Position().y;
        }
        state.counters["awake"] = awake;
        state.counters["height"] = height / count;
        engine.reset();
    }
    state.counters["steps"] = STEPS;
}
void OurLayer(benchmark::State& state) { Layer(state, false); }
void OurLayerInFrames(benchmark::State& state) { Layer(state, true); }
} // namespace

BENCHMARK(BareBullet)->Arg(500)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OurLayer)->Arg(500)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OurLayerInFrames)->Arg(500)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);
