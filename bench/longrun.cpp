// A thousand plays in one session, as a long autoplay run plays them: the varied bot buying
// upgrades every visit, the local ads network on its stepped clock. Reports plays per second,
// the mean and worst frame, resident memory (now and peak) at plays 100 and 1,000, and the mean
// frame around play 100 against around play 1,000: a run that leaks or slows with the levels
// shows it here.
#include "app/Session.h"
#include "engine/core/Engine.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "platform/ads/AdNetworkClock.h"
#include "platform/ads/LocalAdNetwork.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace {
using Clock = std::chrono::steady_clock;

constexpr int PLAYS = 1000;
constexpr int EARLY = 100;
constexpr int WINDOW = 20; // plays either side of a mark whose frames are averaged

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Kibibytes of a /proc/self/status line ("VmRSS", "VmHWM"); 0 when it cannot be read.
double StatusKiB(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1));
    return 0;
}

struct Span {
    double seconds = 0;
    int64_t frames = 0;
    double MeanUs() const { return frames ? 1e6 * seconds / static_cast<double>(frames) : 0; }
};
} // namespace

static void BM_ThousandPlays(benchmark::State& state) {
    for (auto _ : state) {
        MemoryPrefsStore store;
        LocalAdNetwork ads({.seed = 1, .autoClose = true, .steppedClock = true});
        Engine engine;
        AdNetworks::Scope adsScope(engine, ads, "");
        Prefs::Scope prefs(engine, store);
        engine.AddSystem<AdNetworkClock>(engine, ads);
        std::ostringstream lines;
        PlaySession session(engine, lines);
        session.WatchAds(ads);
        session.UseBot(1, BotStyle::Varied);
        while (!session.InGame()) session.RunFrame();

        Span all, early, late;
        double worst = 0;
        double rssEarly = 0, peakEarly = 0;
        while (session.PlaysDone() < PLAYS) {
            const int play = session.PlaysDone() + 1;
            const Clock::time_point began = Clock::now();
            session.RunFrame();
            const double took = Seconds(Clock::now() - began);
            all.seconds += took;
            ++all.frames;
            worst = std::max(worst, took);
            if (play > EARLY - WINDOW / 2 && play <= EARLY + WINDOW / 2) {
                early.seconds += took;
                ++early.frames;
            }
            if (play > PLAYS - WINDOW) {
                late.seconds += took;
                ++late.frames;
            }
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
        state.counters["frames_per_play_last_20"] = static_cast<double>(late.frames) / WINDOW;
    }
}
BENCHMARK(BM_ThousandPlays)->Unit(benchmark::kSecond)->Iterations(1);
