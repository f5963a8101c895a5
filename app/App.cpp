#include "app/App.h"

#include "app/DataPaths.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/SqlitePrefsStore.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
volatile std::sig_atomic_t gStopSignal = 0;
void OnStopSignal(int signal) { gStopSignal = signal; }

int Fail(const std::string& message) {
    std::fprintf(stderr, "sawfling: %s\n", message.c_str());
    return 1;
}

// Sinks stay installed for the whole run and come off at its end, whatever path it takes.
struct LogOutputs {
    std::vector<std::shared_ptr<LogSink>> sinks;
    void Add(std::shared_ptr<LogSink> sink) {
        Log::AddSink(sink);
        sinks.push_back(std::move(sink));
    }
    ~LogOutputs() {
        for (auto& s : sinks) Log::RemoveSink(s);
    }
};
} // namespace

int RunApp(const Options& options) {
    LogOutputs outputs;
    outputs.Add(std::make_shared<StreamLogSink>(stderr));
    if (!options.logFile.empty()) {
        std::FILE* file = std::fopen(options.logFile.c_str(), "a");
        if (!file)
            return Fail("cannot open the log file " + options.logFile + ": " +
                        std::strerror(errno));
        outputs.Add(std::make_shared<StreamLogSink>(file, true));
    }

    DataPathsResult resolved = ResolveDataPaths(options.dataDir);
    if (!resolved.paths) return Fail(resolved.error);
    const DataPaths& paths = *resolved.paths;
    if (std::string error = CreateDataDirs(paths); !error.empty()) return Fail(error);

    // The player's progress: a store that cannot be opened stops the game rather than starting
    // over with an empty one.
    PrefsOpenResult opened = SqlitePrefsStore::Open(paths.dataDir / SqlitePrefsStore::FILE_NAME);
    if (!opened) return Fail(opened.error);
    Prefs::Scope prefs(*opened.store);

    if (!options.headless)
        std::fprintf(stderr, "sawfling: this build has no window yet; running headless\n");
    Log::Info(std::string("sawfling ") + SAWFLING_VERSION + " headless, save data in " +
              paths.dataDir.string());

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    Engine engine(EngineConfig{.frameDelta = 1.0 / 60.0, .realClock = false});
    int64_t frame = 0;
    while (!engine.QuitRequested() && gStopSignal == 0) {
        if (options.frames && frame >= *options.frames) break;
        engine.RunFrame();
        ++frame;
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return 0;
}
