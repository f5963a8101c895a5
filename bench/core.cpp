// The frame loop's own cost: a frame of many objects whose components do nothing per frame.
#include "engine/core/Engine.h"

#include <benchmark/benchmark.h>

namespace {
class Idle : public Component {
protected:
    void Update() override { benchmark::ClobberMemory(); }
};
} // namespace

static void BM_FrameOfIdleComponents(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < state.range(0); ++i)
        engine.GetScene().Spawn("idle", [](SceneObject& o) { o.AddComponent<Idle>(); });
    engine.RunFrame(); // first-frame steps out of the way
    for (auto _ : state) engine.RunFrame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOfIdleComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);

static void BM_SpawnAndDestroy(benchmark::State& state) {
    Engine engine;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            engine.GetScene().Destroy(
                engine.GetScene().Spawn("o", [](SceneObject& o) { o.AddComponent<Idle>(); }));
        engine.RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_SpawnAndDestroy)->Unit(benchmark::kMicrosecond);
