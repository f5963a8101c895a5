#include "app/App.h"

#include "app/AdOverlayView.h"
#include "app/DataDirLock.h"
#include "app/DataPaths.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "app/WindowRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"
#include "engine/input/TouchScript.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "platform/ads/AdNetworkClock.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace {
volatile std::sig_atomic_t gStopSignal = 0;
void OnStopSignal(int signal) { gStopSignal = signal; }

// A play that runs this long (ten minutes of frames) is stuck, not slow.
constexpr int64_t MAX_PLAY_FRAMES = 60 * 600;
// After a script's last touch, a play it started gets this long to finish.
constexpr int64_t SCRIPT_TAIL_FRAMES = 60 * 60;

int Fail(const std::string& message, int code = 1) {
    std::fprintf(stderr, "sawfling: %s\n", message.c_str());
    return code;
}

// The whole script is read and checked before anything runs; the first bad line is the error.
struct ScriptLoad {
    std::vector<TouchEvent> events;
    std::string error;
};
ScriptLoad LoadScript(const Options& options) {
    std::ifstream in(options.script, std::ios::binary);
    if (!in) return {{}, options.script + ": " + std::strerror(errno)};
    std::stringstream text;
    text << in.rdbuf();
    TouchScriptResult parsed = ParseTouchScript(
        text.str(), {.screenWidth = options.screenWidth, .screenHeight = options.screenHeight});
    if (!parsed.Ok()) return {{}, options.script + ": " + parsed.error->ToString()};
    return {std::move(parsed.events), {}};
}

bool PlayInProgress(const PlayReport& report) {
    return report.CurrentPhase() == PlayReport::Phase::Spinning ||
           report.CurrentPhase() == PlayReport::Phase::Thrown;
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
    ScriptLoad script;
    if (!options.script.empty()) {
        script = LoadScript(options);
        if (!script.error.empty()) return Fail(script.error, 2);
    }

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

    SettingsResult loaded = LoadSettings(paths.settingsFile, ProcessEnv, options.settings);
    if (!loaded.settings) return Fail(loaded.error, options.settings.empty() ? 1 : 2);
    const Settings& settings = *loaded.settings;

    // One copy per data directory: a second one would save over the first one's progress.
    DataDirLock::Result dirLock = DataDirLock::Acquire(paths.dataDir);
    if (!dirLock) return Fail(dirLock.error);

    // The player's progress: a store that cannot be opened stops the game rather than starting
    // over with an empty one.
    PrefsOpenResult opened = SqlitePrefsStore::Open(paths.dataDir / SqlitePrefsStore::FILE_NAME);
    if (!opened) return Fail(opened.error);
    Prefs::Scope prefs(*opened.store);

    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool windowed = !options.headless && ((display && *display) || (wayland && *wayland));
    if (!options.headless && !windowed)
        std::fprintf(stderr, "sawfling: no display found; running headless\n");
    const bool headless = !windowed;
    Log::Info(std::string("sawfling ") + SAWFLING_VERSION + (headless ? " headless" : " windowed") +
              ", save data in " + paths.dataDir.string());

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    LocalRemoteConfig remoteConfig({.url = settings.remoteConfigUrl});
    RemoteConfigs::Scope remoteConfigScope(remoteConfig);
    // Outlives the engine: its worker may still be delivering while the scene goes down.
    // Headless runs step its clock with the frames and close ads by themselves; in a window it
    // runs on real time and the player closes them.
    LocalAdNetwork adNetwork({.fillRate = static_cast<float>(settings.adsFillRate),
                              .minLatencySeconds = static_cast<float>(settings.adsLatencyMin),
                              .maxLatencySeconds = static_cast<float>(settings.adsLatencyMax),
                              .seed = options.seed,
                              .autoClose = headless,
                              .steppedClock = headless});
    AdNetworks::Scope adsScope(adNetwork, settings.adsSdkKey);

    Screen::SetSize(options.screenWidth, options.screenHeight);
    // Scripts and screenshots need the same frames every run, so they keep the simulated clock.
    const bool realClock =
        windowed && options.script.empty() && options.screenshot.empty() && !options.autoplay;
    Engine engine(EngineConfig{.frameDelta = 1.0 / 60.0, .realClock = realClock});
    if (headless) engine.AddSystem<AdNetworkClock>(adNetwork);
    PlaySession session(engine, std::cout);
    session.WatchAds(adNetwork);
    const bool reporting = options.autoplay || !options.script.empty();
    if (options.autoplay) session.UseBot(options.seed);
    // A script's frames count from the game scene's first frame, after the loading screen.
    bool scriptStarted = options.script.empty();

    int64_t frame = 0;
    int64_t playStart = 0;
    int64_t scriptDoneAt = -1;
    int played = 0;
    int code = 0;
    // One frame of the session; false when the run is over.
    // A save that failed stops the run at the end of its frame, before anything reports
    // progress the disk does not hold; the store refuses every later write.
    auto saveFailed = [&]() -> bool {
        if (!opened.store->Failed()) return false;
        if (code == 0) {
            Log::Error(opened.store->Failure() + "; the run stops, what was saved before is kept");
            code = 1;
        }
        return true;
    };
    auto step = [&]() -> bool {
        if (saveFailed()) return false;
        if (engine.QuitRequested() || gStopSignal != 0) return false;
        if (options.frames && frame >= *options.frames) return false;
        if (options.autoplay && session.PlaysDone() >= *options.autoplay) return false;
        if (!scriptStarted && session.InGame()) {
            session.Finger().SetScript(std::move(script.events));
            scriptStarted = true;
        }
        if (!options.script.empty() && scriptStarted && !options.frames) {
            // Without a frame count, a script runs to its end and the play it started.
            if (scriptDoneAt < 0 && session.Finger().ScriptDone()) scriptDoneAt = frame;
            if (scriptDoneAt >= 0 &&
                (!PlayInProgress(session.Report()) || frame - scriptDoneAt >= SCRIPT_TAIL_FRAMES))
                return false;
        }
        session.RunFrame();
        if (windowed) AdOverlayView::HandleTaps(*Input::Current(), adNetwork);
        ++frame;
        if (session.PlaysDone() != played) {
            played = session.PlaysDone();
            playStart = frame;
        }
        if (options.autoplay && frame - playStart > MAX_PLAY_FRAMES) {
            code = Fail("play " + std::to_string(played + 1) + " did not end within " +
                        std::to_string(MAX_PLAY_FRAMES) + " frames");
            return false;
        }
        return true;
    };
    if (windowed) {
        WindowOptions window{
            .runFrame = step,
            .touchesFromWindow = options.script.empty() && !options.autoplay,
            .frameRateCap = options.screenshot.empty() ? 60 : 0,
            .onOpen = [&](RenderSystem& render) { AdOverlayView::Attach(render, adNetwork); }};
        if (!options.screenshot.empty())
            window.screenshots = {{options.screenshotFrame, options.screenshot}};
        if (int windowCode = RunWindowed(engine, window); windowCode != 0) code = windowCode;
    } else {
        while (step()) {
        }
    }
    saveFailed();
    if (gStopSignal != 0 && code == 0) {
        // Every write returned before the signal came in, so nothing is lost by stopping here.
        Log::Info(std::string("stopped by ") + (gStopSignal == SIGINT ? "SIGINT" : "SIGTERM") +
                  "; progress is saved");
        code = 128 + gStopSignal;
    }
    if (reporting && code == 0) session.Report().WriteSummary();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return code;
}
