// A thousand plays in one session, as a long autoplay run plays them: the varied bot buying
// upgrades every visit, the local ads network on its stepped clock. Reports plays per second,
// the mean and worst frame, resident memory (now and peak) at plays 100 and 1,000, and the mean
// frame (wall and this thread's CPU) around play 100 against the last plays: a run that leaks
// or slows with the levels shows it here.
#include "app/AdOverlayView.h"
#include "app/Session.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "platform/ads/AdNetworkClock.h"
#include "platform/ads/LocalAdNetwork.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace {
using Clock = std::chrono::steady_clock;

constexpr int PLAYS = 1000;
constexpr int EARLY = 100;
constexpr int WINDOW = 20; // plays either side of a mark whose frames are averaged

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// This thread's CPU seconds: on a shared machine, another process's burst shows in the wall
// clock of a few plays but not here.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Kibibytes of a /proc/self/status line ("VmRSS", "VmHWM"); 0 when it cannot be read.
double StatusKiB(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1));
    return 0;
}

struct Span {
    double seconds = 0, cpuSeconds = 0;
    int64_t frames = 0;
    void Add(double took, double cpu) {
        seconds += took;
        cpuSeconds += cpu;
        ++frames;
    }
    double MeanUs() const { return frames ? 1e6 * seconds / static_cast<double>(frames) : 0; }
    double CpuMeanUs() const { return frames ? 1e6 * cpuSeconds / static_cast<double>(frames) : 0; }
};
} // namespace

static void BM_ThousandPlays(benchmark::State& state) {
    for (auto _ : state) {
        MemoryPrefsStore store;
        Prefs::Scope prefs(store);
        // As the executable runs headless: ads close only on the bot's tap on their close
        // button, so the bot goes on buying as a player would.
        LocalAdNetwork ads({.seed = 1, .steppedClock = true});
        AdNetworks::Scope adsScope(ads, "");
        Engine engine(EngineConfig{.frameDelta = 1.0 / 60.0});
        engine.AddSystem<AdNetworkClock>(ads);
        std::ostringstream lines;
        PlaySession session(engine, lines);
        session.WatchAds(ads);
        AdOverlayView::InstallTouches(engine, *Input::Current(), ads);
        session.UseBot(1, BotStyle::Varied);
        while (!session.InGame()) session.RunFrame();

        Span all, early, late;
        double worst = 0;
        double rssEarly = 0, peakEarly = 0;
        while (session.PlaysDone() < PLAYS) {
            const int play = session.PlaysDone() + 1;
            const Clock::time_point began = Clock::now();
            const double cpuBegan = ThreadCpuSeconds();
            session.RunFrame();
            const double took = Seconds(Clock::now() - began);
            const double cpu = ThreadCpuSeconds() - cpuBegan;
            all.Add(took, cpu);
            worst = std::max(worst, took);
            if (play > EARLY - WINDOW / 2 && play <= EARLY + WINDOW / 2) early.Add(took, cpu);
            if (play > PLAYS - WINDOW) late.Add(took, cpu);
            if (session.PlaysDone() == EARLY && rssEarly == 0) {
                rssEarly = StatusKiB("VmRSS");
                peakEarly = StatusKiB("VmHWM");
            }
        }
        const double rssLate = StatusKiB("VmRSS");
        const double peakLate = StatusKiB("VmHWM");

        state.counters["plays_per_s"] = PLAYS / all.seconds;
        state.counters["mean_frame_us"] = all.MeanUs();
        state.counters["worst_frame_ms"] = 1e3 * worst;
        state.counters["rss_mib_at_100"] = rssEarly / 1024;
        state.counters["rss_mib_at_1000"] = rssLate / 1024;
        state.counters["peak_rss_mib_at_100"] = peakEarly / 1024;
        state.counters["peak_rss_mib_at_1000"] = peakLate / 1024;
        state.counters["mean_frame_us_near_100"] = early.MeanUs();
        state.counters["mean_frame_us_last_20"] = late.MeanUs();
        state.counters["late_over_early_frame"] = late.MeanUs() / early.MeanUs();
        state.counters["cpu_frame_us_near_100"] = early.CpuMeanUs();
        state.counters["cpu_frame_us_last_20"] = late.CpuMeanUs();
        state.counters["late_over_early_cpu"] = late.CpuMeanUs() / early.CpuMeanUs();
        state.counters["frames_per_play_near_100"] = static_cast<double>(early.frames) / WINDOW;
        state.counters["frames_per_play_last_20"] = static_cast<double>(late.frames) / WINDOW;
    }
}
BENCHMARK(BM_ThousandPlays)->Unit(benchmark::kSecond)->Iterations(1);
