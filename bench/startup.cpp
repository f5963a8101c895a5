// Start-up in a window: from starting the real executable to its first presented frame (the
// loading screen), as the log line `render: first frame shown` marks it on stderr. Each run gets
// a fresh data directory. Needs a display; run it under `xvfb-run -a` for the software renderer.
// Reports the median and the worst of the runs; the process's exit is not timed. The floor is a
// bare SDL + GL window program timed the same way: what no start-up of ours can go under.
// BM_AboveFloor alternates the two, so a busy machine weighs on both alike, and reports how far
// above the floor each pair is.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

constexpr const char* MARKER = "render: first frame shown";

struct Run {
    double ms = -1; // to the marker; negative when it never came
    std::string output;
    int status = 0;
};

// Starts the program with its stderr on a pipe and reads until the marker or the end.
Run StartOnce(std::vector<std::string> args) {
    Run run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    const std::string exe = args.front();
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        run.output = "cannot start " + exe;
        return run;
    }
    char buffer[4096];
    for (;;) {
        pollfd p{pipeFds[0], POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) break; // ten seconds of silence: give up on it
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        run.output.append(buffer, static_cast<size_t>(n));
        if (run.ms < 0 && run.output.find(MARKER) != std::string::npos)
            run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    close(pipeFds[0]);
    waitpid(pid, &run.status, 0);
    return run;
}

void Report(benchmark::State& state, std::vector<double>& times) {
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
    state.counters["best_ms"] = times.front();
}

// Times one start per iteration, each with the arguments `args` gives just before it.
template <typename Args>
void TimeStarts(benchmark::State& state, Args args) {
    std::vector<double> times;
    for (auto _ : state) {
        const Run run = StartOnce(args());
        if (run.ms < 0) {
            state.SkipWithError(("no first frame: " + run.output.substr(0, 300)).c_str());
            return;
        }
        state.SetIterationTime(run.ms / 1000);
        times.push_back(run.ms);
    }
    Report(state, times);
}
} // namespace

namespace {
std::filesystem::path StartDir() {
    return std::filesystem::temp_directory_path() /
           ("sawfling-startup-" + std::to_string(getpid()));
}

// One window start of ours, on a fresh data directory.
std::vector<std::string> FirstFrameArgs(const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    return {SAWFLING_EXE, "--frames", "1", "--data-dir", dir.string()};
}
} // namespace

static void BM_FirstFrame(benchmark::State& state) {
    const auto dir = StartDir();
    TimeStarts(state, [&dir] { return FirstFrameArgs(dir); });
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FirstFrame)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_BareWindowFloor(benchmark::State& state) {
    TimeStarts(state, [] { return std::vector<std::string>{BARE_WINDOW_EXE}; });
}
BENCHMARK(BM_BareWindowFloor)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_AboveFloor(benchmark::State& state) {
    const auto dir = StartDir();
    std::vector<double> ours, floor, above;
    for (auto _ : state) {
        const Run run = StartOnce(FirstFrameArgs(dir));
        const Run bare = StartOnce({BARE_WINDOW_EXE});
        if (run.ms < 0 || bare.ms < 0) {
            state.SkipWithError(
                ("no first frame: " + (run.ms < 0 ? run : bare).output.substr(0, 300)).c_str());
            break;
        }
        state.SetIterationTime(std::max(run.ms - bare.ms, 0.0) / 1000);
        ours.push_back(run.ms);
        floor.push_back(bare.ms);
        above.push_back(run.ms - bare.ms);
    }
    std::filesystem::remove_all(dir);
    if (above.empty()) return;
    Report(state, above);
    std::sort(ours.begin(), ours.end());
    std::sort(floor.begin(), floor.end());
    state.counters["ours_median_ms"] = ours[ours.size() / 2];
    state.counters["floor_median_ms"] = floor[floor.size() / 2];
}
BENCHMARK(BM_AboveFloor)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
