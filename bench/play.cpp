// A whole play of the standard stage, headless, as the bot plays it at full speed: spin-up to
// the limit, the release, boosts in flight and the obstructions it breaks. Reports plays per
// second of wall time, the worst frame (all frames; the flight's, where the breaks burst; and
// those that set up the next play), and the game's own cost against the physics step's in the
// same run, with each phase's frames, frame cost and physics share (waiting, spinning, thrown,
// ended) and the play's speed against real time. The second bench plays with the local ads network
// on its stepped clock, as the executable runs headless, so the network's share of a play shows
// too.
#include "app/Session.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "platform/ads/AdNetworkClock.h"
#include "platform/ads/LocalAdNetwork.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Two systems either side of the physics world: the time between them is the physics step,
// contact notices and the components' contact steps included.
struct PhysicsTime {
    Clock::time_point began;
    double total = 0;
};
class PhysicsStepBegins : public EngineSystem {
public:
    explicit PhysicsStepBegins(PhysicsTime& time) : _time(&time) {}
    SystemSlot Slot() const override { return SystemSlot::BeforePhysicsProbe; }
    void FixedStep(float) override { _time->began = Clock::now(); }

private:
    PhysicsTime* _time;
};
class PhysicsStepEnds : public EngineSystem {
public:
    explicit PhysicsStepEnds(PhysicsTime& time) : _time(&time) {}
    SystemSlot Slot() const override { return SystemSlot::AfterPhysicsProbe; }
    void FixedStep(float) override { _time->total += Seconds(Clock::now() - _time->began); }

private:
    PhysicsTime* _time;
};
} // namespace

static void WholePlays(benchmark::State& state, bool withAds) {
    MemoryPrefsStore store; // the balance and levels of a fresh install, kept off the disk
    std::optional<LocalAdNetwork> ads;
    if (withAds)
        ads.emplace(LocalAdNetworkSettings{.seed = 1, .autoClose = true, .steppedClock = true});
    Engine engine;
    Prefs::Install(engine, store);
    if (ads) AdNetworks::Install(engine, *ads, "");
    if (ads) engine.AddSystem<AdNetworkClock>(engine, *ads);
    PhysicsTime physics;
    engine.AddSystem<PhysicsStepBegins>(physics);
    PhysicsWorld::Ensure(engine);
    engine.AddSystem<PhysicsStepEnds>(physics);
    std::ostringstream lines;
    PlaySession session(engine, lines);
    if (ads) session.WatchAds(*ads);
    session.UseBot(1, BotStyle::FullSpeed);
    while (!session.InGame()) session.RunFrame(); // the loading screen is no part of a play

    double worst = 0, worstFlight = 0, worstSwitch = 0, total = 0;
    int64_t frames = 0;
    // Time and frames by the phase a frame began in: where a play's cost lies.
    double phaseTime[4] = {}, phasePhysics[4] = {};
    int64_t phaseFrames[4] = {};
    for (auto _ : state) {
        const int next = session.PlaysDone() + 1;
        while (session.PlaysDone() < next) {
            const PlayReport::Phase phase = session.Report().CurrentPhase();
            const Clock::time_point began = Clock::now();
            const double physicsBefore = physics.total;
            session.RunFrame();
            phasePhysics[static_cast<int>(phase)] += physics.total - physicsBefore;
            const double took = Seconds(Clock::now() - began);
            total += took;
            ++frames;
            phaseTime[static_cast<int>(phase)] += took;
            ++phaseFrames[static_cast<int>(phase)];
            worst = std::max(worst, took);
            if (phase == PlayReport::Phase::Thrown) worstFlight = std::max(worstFlight, took);
            // The tap on next makes the next play (a fresh stage and copy), and the frames
            // before its first touch wake and register them.
            if (phase == PlayReport::Phase::Ended || phase == PlayReport::Phase::Waiting)
                worstSwitch = std::max(worstSwitch, took);
        }
    }

    const auto& records = session.Report().Records();
    double distance = 0, broken = 0;
    uint64_t longest = 0;
    for (const PlayRecord& r : records) {
        distance += r.distance;
        broken += r.obstructionsBroken;
        longest = std::max(longest, r.frames);
    }
    const double plays = static_cast<double>(records.size());
    state.counters["plays_per_s"] = plays / total;
    state.counters["frames_per_play"] = static_cast<double>(frames) / plays;
    state.counters["mean_frame_us"] = 1e6 * total / static_cast<double>(frames);
    state.counters["worst_frame_ms"] = 1e3 * worst;
    state.counters["worst_flight_frame_ms"] = 1e3 * worstFlight;
    state.counters["worst_setup_frame_ms"] = 1e3 * worstSwitch;
    state.counters["longest_play_frames"] = static_cast<double>(longest);
    state.counters["game_over_physics"] = (total - physics.total) / physics.total;
    state.counters["metres_per_play"] = distance / plays;
    state.counters["real_time_x"] = static_cast<double>(frames) / 60.0 / total;
    static constexpr const char* PHASES[] = {"waiting", "spinning", "thrown", "ended"};
    for (int p = 0; p < 4; ++p) {
        state.counters[std::string(PHASES[p]) + "_frames_per_play"] =
            static_cast<double>(phaseFrames[p]) / plays;
        state.counters[std::string(PHASES[p]) + "_frame_us"] =
            phaseFrames[p] ? 1e6 * phaseTime[p] / static_cast<double>(phaseFrames[p]) : 0;
        state.counters[std::string(PHASES[p]) + "_physics_us"] =
            phaseFrames[p] ? 1e6 * phasePhysics[p] / static_cast<double>(phaseFrames[p]) : 0;
    }
    state.counters["broken_per_play"] = broken / plays;
}
static void BM_WholePlay(benchmark::State& state) { WholePlays(state, false); }
static void BM_WholePlayWithAds(benchmark::State& state) { WholePlays(state, true); }
BENCHMARK(BM_WholePlay)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_WholePlayWithAds)->Unit(benchmark::kMillisecond)->Iterations(30);
