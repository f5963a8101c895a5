// The windowed game's frame at 540 x 960 in the flight, where the obstructions burst: the
// whole frame (game, physics, drawing the 3-D view and the canvas, the swap) with the bot
// throwing at full speed. Needs a display; run it under `xvfb-run -a` for the software
// renderer, with LP_NUM_THREADS=2 (set here when unset) and `taskset -c 0,1` for two cores.
// Reports the median and the worst flight frame, in wall time and in the process's CPU time
// (the rasteriser's threads included), which a loaded machine inflates less.
#include "app/Session.h"
#include "engine/core/Engine.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/backend/RenderSystem.h"
#include "game/scenes/Look.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <vector>

static double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

static void BM_WindowedFlightFrame(benchmark::State& state) {
    setenv("LP_NUM_THREADS", "2", 0);
    MemoryPrefsStore store;
    Engine engine;
    Prefs::Scope prefs(engine, store);
    std::ostringstream lines;
    PlaySession session(engine, lines);
    session.UseBot(1, BotStyle::FullSpeed);
    GameLook::AddArtwork(RenderAssets::Install(engine));
    GameLook::Enable(engine.GetScene());
    RenderSystemDef def;
    def.window.vsync = false;
    def.touchesFromWindow = false;
    def.beforeDraw = [](Scene& scene) { GameLook::ApplyPending(scene); };
    std::string error;
    RenderSystem* render = RenderSystem::Open(engine, std::move(def), error);
    if (!render) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    while (!session.InGame()) session.RunFrame();

    using Clock = std::chrono::steady_clock;
    std::vector<double> frames, cpu;
    int particles = 0, meshes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Into the next flight; a bot that never throws is a broken run, not a slow one.
        for (int wait = 0; session.Report().CurrentPhase() != PlayReport::Phase::Thrown; ++wait) {
            if (wait > 60 * 120) {
                state.SkipWithError("the bot made no throw in two minutes of frames");
                return;
            }
            session.RunFrame();
        }
        state.ResumeTiming();
        const auto start = Clock::now();
        const double cpuStart = ProcessCpuMs();
        session.RunFrame();
        frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        cpu.push_back(ProcessCpuMs() - cpuStart);
        particles = std::max(particles, render->SceneStats().particles);
        meshes = std::max(meshes, render->SceneStats().meshes);
    }
    std::sort(frames.begin(), frames.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["worst_ms"] = frames.back();
    state.counters["median_cpu_ms"] = cpu[cpu.size() / 2];
    state.counters["worst_cpu_ms"] = cpu.back();
    state.counters["median_fps"] = 1000.0 / frames[frames.size() / 2];
    state.counters["meshes"] = meshes;
    state.counters["max_particles"] = particles;
}
BENCHMARK(BM_WindowedFlightFrame)->Iterations(1500)->Unit(benchmark::kMillisecond);
