// The advertising side's overheads: a frame of the stepped local network catching up with the
// frame clock, and network events handed over to the frame loop through the ad manager.
#include "engine/core/Engine.h"
#include "game/ads/MediationManager.h"
#include "platform/ads/AdNetworkClock.h"
#include "platform/ads/LocalAdNetwork.h"

#include <benchmark/benchmark.h>

// One frame's catch-up of an idle stepped network: the wake-up and hand-back of its thread.
static void BM_SteppedNetworkIdleFrame(benchmark::State& state) {
    LocalAdNetwork network({.steppedClock = true});
    double t = 0;
    for (auto _ : state) network.AdvanceTo(t += 1.0 / 60);
}
BENCHMARK(BM_SteppedNetworkIdleFrame)->Unit(benchmark::kMicrosecond);

// Loads answered within one frame: scheduling, the seeded draws and the events.
static void BM_SteppedNetworkLoads(benchmark::State& state) {
    LocalAdNetwork network({.minLatencySeconds = 0,
                            .maxLatencySeconds = 0,
                            .initDelaySeconds = 0,
                            .steppedClock = true});
    network.SetSdkKey("bench");
    network.InitializeSdk();
    double t = 0;
    network.AdvanceTo(t += 1);
    std::vector<std::string> ids;
    for (int i = 0; i < state.range(0); ++i) ids.push_back("unit" + std::to_string(i));
    for (auto _ : state) {
        for (auto& id : ids) network.LoadRewardedAd(id);
        network.AdvanceTo(t += 1.0 / 60);
        state.PauseTiming();
        for (auto& id : ids) network.ShowRewardedAd(id), network.Close(); // use the ads up
        network.AdvanceTo(t += 1.0 / 60);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SteppedNetworkLoads)->Arg(100)->Unit(benchmark::kMicrosecond);

// Network events handed over to a listener on the frame loop, a batch per frame.
static void BM_EventsHandedToTheFrameLoop(benchmark::State& state) {
    LocalAdNetwork network({.steppedClock = true});
    Engine engine;
    AdNetworks::Scope installed(engine, network, "bench");
    MediationManager* manager = nullptr;
    engine.GetScene().Spawn("Ads", [&](SceneObject& o) {
        manager = &o.AddComponent<MediationManager>();
        manager->androidAdUnits = AdUnits("i", {"r0"}, "");
    });
    int heard = 0;
    manager->AddOnRewardedAdLoadedEventListener([&](auto&, auto&) { ++heard; }, 0);
    engine.RunFrame();
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) network.OnRewardedAdLoadedEvent.Raise("r0");
        engine.RunFrame();
    }
    benchmark::DoNotOptimize(heard);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EventsHandedToTheFrameLoop)->Arg(100)->Unit(benchmark::kMicrosecond);
