// Start-up in a window: from starting the real executable to its first presented frame (the
// loading screen), as the log line `render: first frame shown` marks it on stderr. Each run gets
// a fresh data directory. Needs a display; run it under `xvfb-run -a` for the software renderer.
// Reports the median and the worst of the runs; the process's exit is not timed.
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

// Starts the executable with its stderr on a pipe and reads until the marker or the end.
Run StartOnce(const std::string& dataDir) {
    Run run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::string exe = SAWFLING_EXE, frames = "--frames", one = "1", dirFlag = "--data-dir";
    std::string dir = dataDir;
    char* argv[] = {exe.data(), frames.data(), one.data(), dirFlag.data(), dir.data(), nullptr};
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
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
} // namespace

static void BM_FirstFrame(benchmark::State& state) {
    std::vector<double> times;
    int runs = 0;
    for (auto _ : state) {
        const auto dir =
            std::filesystem::temp_directory_path() /
            ("sawfling-startup-" + std::to_string(getpid()) + "-" + std::to_string(runs++));
        std::filesystem::remove_all(dir);
        const Run run = StartOnce(dir.string());
        std::filesystem::remove_all(dir);
        if (run.ms < 0) {
            state.SkipWithError(("no first frame: " + run.output.substr(0, 300)).c_str());
            return;
        }
        state.SetIterationTime(run.ms / 1000);
        times.push_back(run.ms);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
    state.counters["best_ms"] = times.front();
}
BENCHMARK(BM_FirstFrame)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
