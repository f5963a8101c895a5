// Breaking props: the weapon flies through a row of obstructions whose pieces touch each other,
// so every break turns a cluster of touching pieces solid at once. Reports the whole pass and
// its worst frame, the one that matters when the new contacts all arrive in one step.
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/throw/ThrowedObectPart.h"
#include "game/throw/ThrowedObject.h"
#include "game/world/Ground.h"
#include "game/world/Obstruction.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {
class BenchWeapon : public ThrowedObject {
public:
    void ShowSpecialEffect() override {}
};

constexpr int OBSTRUCTIONS = 30;
constexpr float SPACING = 4;

// A 2 x 2 x 2 block of unit cubes, face to face; the first carries the body.
void BuildProp(SceneObject& o, float z) {
    o.GetTransform().SetPosition({-0.5f, 0.5f, z});
    o.AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false});
    o.AddComponent<BoxCollider>();
    for (int i = 1; i < 8; ++i) {
        o.GetScene().Spawn(
            "Piece",
            [&](SceneObject& p) {
                p.GetTransform().SetLocalPosition(
                    {float(i & 1), float((i >> 1) & 1), float(i >> 2)});
                p.AddComponent<BoxCollider>();
            },
            &o.GetTransform());
    }
    o.AddComponent<Obstruction>();
}

void BuildCourse(Scene& scene) {
    scene.Spawn("Ground", [](SceneObject& o) {
        o.GetTransform().SetPosition({0, -0.5f, 60});
        o.AddComponent<BoxCollider>(BoxColliderDef{.size = {40, 1, 160}});
        o.AddComponent<Ground>();
    });
    for (int i = 0; i < OBSTRUCTIONS; ++i)
        scene.Spawn("Prop", [&](SceneObject& o) { BuildProp(o, 6 + i * SPACING); });
    scene.Spawn("Weapon", [](SceneObject& o) {
        o.SetLayer(Layers::NameToLayer("Weapon"));
        o.GetTransform().SetPosition({0, 1, 0});
        o.AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false, .velocity = {0, 0, 20}});
        o.AddComponent<BoxCollider>(BoxColliderDef{.size = {0.6f, 0.3f, 1.2f}});
        o.AddComponent<ThrowedObectPart>();
        o.AddComponent<BenchWeapon>();
    });
}
} // namespace

static void BM_WeaponThroughARowOfProps(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double worstMs = 0;
    int frames = 0;
    int broken = 0;
    std::unique_ptr<Engine> engine;
    for (auto _ : state) {
        state.PauseTiming();
        engine.reset();
        engine = std::make_unique<Engine>(EngineConfig{.frameDelta = 1.0 / 60.0});
        BuildCourse(engine->GetScene());
        state.ResumeTiming();
        // 30 props 4 units apart at 20 units/second: about 7 seconds of flight, then settling.
        for (int f = 0; f < 480; ++f) {
            auto t0 = Clock::now();
            engine->RunFrame();
            worstMs = std::max(
                worstMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        frames += 480;
    }
    for (auto& o : engine->GetScene().Objects())
        if (auto* prop = o->GetComponent<Obstruction>()) broken += prop->IsCrashed() ? 1 : 0;
    engine.reset();
    state.counters["worst_frame_ms"] = worstMs;
    state.counters["mean_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["broken_per_pass"] = broken;
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_WeaponThroughARowOfProps)->Unit(benchmark::kMillisecond)->Iterations(5);
