#include "app/App.h"

#include "app/AdOverlayView.h"
#include "app/DataDirLock.h"
#include "app/DataPaths.h"
#include "app/GameDataDir.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "app/SoundStart.h"
#include "app/WindowControls.h"
#include "app/WindowRunner.h"
#include "app/WindowState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"
#include "engine/input/TouchRecorder.h"
#include "engine/input/TouchScript.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "engine/render/backend/GlDriverPreload.h"
#include "engine/render/backend/RenderSystem.h"
#include "game/services/RemoteConfigDataStore.h"
#include "platform/ads/AdNetworkClock.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/analytics/LocalAnalytics.h"
#include "platform/attribution/LocalInstallAttribution.h"
#include "platform/conversion/LocalConversionData.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/LocalHaptics.h"
#include "platform/notifications/DesktopNotifications.h"
#include "platform/notifications/NotificationPump.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"
#include "platform/social/LocalSocialSdk.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

namespace {
volatile std::sig_atomic_t gStopSignal = 0;
void OnStopSignal(int signal) { gStopSignal = signal; }

// A phase of a play that lasts this long (ten minutes of frames) is stuck, not slow.
constexpr uint64_t MAX_PHASE_FRAMES = 60 * 600;
// After a script's last touch, a play it started gets this long to finish.
constexpr int64_t SCRIPT_TAIL_FRAMES = 60 * 60;

int Fail(const std::string& message, int code = 1) {
    // Written whole: a message is never cut at a byte that happens to be zero.
    const std::string line = "sawfling: " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return code;
}

// The whole script is read and checked before anything runs; the first bad line is the error.
Result<std::vector<TouchEvent>> LoadScript(const Options& options) {
    std::ifstream in(options.script, std::ios::binary);
    if (!in) return Error{options.script + ": " + std::strerror(errno)};
    std::stringstream text;
    text << in.rdbuf();
    TouchScriptResult parsed = ParseTouchScript(
        text.str(), {.screenWidth = options.screenWidth, .screenHeight = options.screenHeight});
    if (!parsed) return Error{options.script + ": " + parsed.GetError().message};
    return parsed;
}

// Where a play was when the watchdog gave up on it.
const char* PhasePlace(PlayReport::Phase phase) {
    switch (phase) {
    case PlayReport::Phase::Waiting: return "on the upgrade screen";
    case PlayReport::Phase::Spinning: return "in the spin";
    case PlayReport::Phase::Thrown: return "in flight";
    case PlayReport::Phase::Ended: return "on the result";
    }
    return "";
}

bool PlayInProgress(const PlayReport& report) {
    return report.CurrentPhase() == PlayReport::Phase::Spinning ||
           report.CurrentPhase() == PlayReport::Phase::Thrown;
}

// Sinks stay installed for the whole run and come off at its end, whatever path it takes.
struct LogOutputs {
    std::vector<std::shared_ptr<LogSink>> sinks;
    std::shared_ptr<LogSink> file; // --log-file, once open
    void Add(std::shared_ptr<LogSink> sink) {
        Log::AddSink(sink);
        sinks.push_back(std::move(sink));
    }
    // A start-up error: on stderr as always, and in the log file once that is open, so the file
    // the user asked for says why the game did not start.
    int Fail(const std::string& message, int code = 1) {
        if (file) file->Write(LogLevel::Error, message);
        return ::Fail(message, code);
    }
    ~LogOutputs() {
        for (auto& s : sinks) Log::RemoveSink(s);
    }
};
// Sound in a window unless the run is muted; headless runs stay silent, so they cost nothing and
// play the same. Each run says once which it is; a window's sound comes up after its first
// frame (SoundStart). True when the window's sound is to come.
bool SoundToCome(bool windowed, bool mute) {
    if (!windowed) {
        Log::Info("sound: off (headless run)");
        return false;
    }
    if (mute) {
        Log::Info("sound: off (--mute)");
        return false;
    }
    return true;
}

// The reminders' icons, from the game's files beside the executable; without those the
// reminders still come, by icon name.
std::filesystem::path FindIcons() {
    Result<std::filesystem::path> exeDir = ExecutableDir();
    if (!exeDir) {
        Log::Warning("no game files: " + exeDir.GetError().message + "; reminders show no icon");
        return {};
    }
    const GameDataDir data = FindGameData(*exeDir, SAWFLING_DATA_FROM_BIN);
    if (data.dir.empty()) {
        std::string tried;
        for (const auto& dir : data.tried) tried += (tried.empty() ? "" : " or ") + dir.string();
        Log::Warning("no game files in " + tried + "; reminders show no icon");
        return {};
    }
    Log::Info("game files in " + data.dir.string());
    return data.dir / "icons";
}
} // namespace

int RunApp(const Options& options) {
    // All input is read and checked before anything is made on disk, so a refused start leaves
    // no trace; then the log file, so that what follows (the store above all) is reported there.
    Result<DataPaths> resolved = ResolveDataPaths(options.dataDir);
    if (!resolved) return Fail(resolved.GetError().message);
    const DataPaths& paths = *resolved;

    Result<std::vector<TouchEvent>> script = std::vector<TouchEvent>{};
    if (!options.script.empty()) {
        script = LoadScript(options);
        if (!script) return Fail(script.GetError().message, 2);
    }

    Result<Settings> loaded = LoadSettings(paths.settingsFile, ProcessEnv, options.settings);
    if (!loaded)
        return Fail(loaded.GetError().message,
                    loaded.GetError().code == SETTINGS_COMMAND_LINE ? 2 : 1);
    const Settings& settings = *loaded;

    // The script is read already; a recording over it would lose it if the run ended early.
    std::error_code sameError;
    if (!options.script.empty() && !options.record.empty() &&
        std::filesystem::equivalent(options.script, options.record, sameError))
        return Fail("--record " + options.record + " would overwrite the --script file", 2);

    // The GL driver loads on a worker while the stores open and the video system starts; the
    // window's opening then finds it loaded.
    GlDriverPreload driver;
    if (!options.headless) GlDriverPreload::Start(driver);

    LogOutputs outputs;
    outputs.Add(std::make_shared<StreamLogSink>(stderr));
    if (!options.logFile.empty()) {
        std::FILE* file = std::fopen(options.logFile.c_str(), "a");
        if (!file)
            return Fail("cannot open the log file " + options.logFile + ": " +
                        std::strerror(errno));
        outputs.file = std::make_shared<StreamLogSink>(file, true);
        outputs.Add(outputs.file);
    }

    if (Result<Done> made = CreateDataDirs(paths); !made)
        return outputs.Fail(made.GetError().message);

    // One copy per data directory: a second one would save over the first one's progress.
    DataDirLock::Result dirLock = DataDirLock::Acquire(paths.dataDir);
    if (!dirLock) return outputs.Fail(dirLock.error);

    // The player's progress: a store that cannot be opened stops the game rather than starting
    // over with an empty one.
    PrefsOpenResult opened = SqlitePrefsStore::Open(paths.dataDir / SqlitePrefsStore::FILE_NAME);
    if (!opened) return outputs.Fail(opened.GetError().message);
    SqlitePrefsStore& store = **opened;
    // Analytics events waiting to be sent; a damaged outbox stops start-up like a damaged store.
    OutboxOpenResult outbox =
        Outbox::Open(paths.dataDir / LocalAnalytics::FILE_NAME, LocalAnalytics::OUTBOX_CAPACITY);
    if (!outbox) return outputs.Fail(outbox.error);

    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool windowed = !options.headless && ((display && *display) || (wayland && *wayland));
    if (!options.headless && !windowed)
        std::fprintf(stderr, "sawfling: no display found; running headless\n");
    const bool headless = !windowed;

    // Opened before anything runs, so a path that cannot be written stops the run at once.
    std::ofstream recordFile;
    if (!options.record.empty()) {
        recordFile.open(options.record, std::ios::binary | std::ios::trunc);
        if (!recordFile)
            return outputs.Fail("cannot open the record file " + options.record + ": " +
                                std::strerror(errno));
    }
    Log::Info(std::string("sawfling ") + SAWFLING_VERSION + (headless ? " headless" : " windowed") +
              ", save data in " + paths.dataDir.string());

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    LocalRemoteConfig remoteConfig({.url = settings.remoteConfigUrl,
                                    .ranges = RemoteConfigDataStore::AcceptedRanges(),
                                    .keptIn = &store});
    // Outlives the engine: its worker may still be delivering while the scene goes down. Its
    // clock is stepped with the game frames in every run (a window runs them at 60 per second
    // of real time), and only a tap on the close button closes an ad, so the same touches meet
    // the same ads in the window and headless.
    LocalAdNetwork adNetwork({.fillRate = static_cast<float>(settings.adsFillRate),
                              .minLatencySeconds = static_cast<float>(settings.adsLatencyMin),
                              .maxLatencySeconds = static_cast<float>(settings.adsLatencyMax),
                              .seed = options.seed,
                              .steppedClock = true});
    // The measurement services; like the ads network they outlive the engine and its scenes.
    LocalAnalytics analytics(std::move(outbox.outbox), {.url = settings.analyticsUrl});
    LocalSocialSdk social;
    LocalInstallAttribution attribution({.url = settings.attributionUrl});
    LocalConversionData conversion({.url = settings.conversionUrl});

    // A player's window tells reminder time by the wall clock; every other run by the engine's
    // simulated clock, so it is the same every run.
    const bool wallClock =
        windowed && options.script.empty() && options.screenshot.empty() && !options.autoplay;

    // Reminders: the service keeps the schedule and shows them on the desktop when due. On the
    // simulated clock their time is the engine's, counted from the wall clock at start-up.
    DesktopNotificationsSettings notificationSettings{.iconDir = FindIcons()};
    const Time* engineClock = nullptr; // the engine's while it runs; 0 s before and after
    if (!wallClock)
        notificationSettings.clock = [start = NotificationClock::now(), &engineClock] {
            const double seconds = engineClock ? engineClock->RealSinceStart() : 0;
            return start + std::chrono::duration_cast<NotificationClock::duration>(
                               std::chrono::duration<double>(seconds));
        };
    DesktopNotifications notifications(std::move(notificationSettings));

    // Impacts rumble the window's game controller; headless, and without one, they do nothing.
    LocalHaptics haptics;
    std::optional<ControllerRumble> rumble;

    Engine engine(EngineConfig{.frameDelta = 1.0 / 60.0});
    engineClock = &engine.GetTime();
    struct ForgetClock {
        const Time*& clock;
        ~ForgetClock() { clock = nullptr; }
    } forgetClock{engineClock};
    // The engine's services: the ones above outlive it and its scenes.
    Prefs::Install(engine, store);
    RemoteConfigs::Install(engine, remoteConfig);
    AdNetworks::Install(engine, adNetwork, settings.adsSdkKey);
    AnalyticsServices::Install(engine, analytics);
    social.DeliverThrough(engine.GetDispatcher());
    SocialSdks::Install(engine, social);
    InstallAttributions::Install(engine, attribution, settings.attributionApiKey);
    conversion.DeliverThrough(engine.GetDispatcher());
    ConversionDatas::Install(
        engine, conversion,
        {settings.conversionDevKey, settings.conversionAppId, settings.conversionDebug});
    Notifications::Install(engine, notifications, settings.notificationsDebug);
    Haptics::Install(engine, haptics);
    engine.GetScreen().SetSize(options.screenWidth, options.screenHeight);
    engine.AddSystem<AdNetworkClock>(engine, adNetwork);
    engine.AddSystem<NotificationPump>(notifications);
    const bool soundToCome = SoundToCome(windowed, options.mute);
    SoundStart sound;
    PlaySession session(engine, std::cout);
    session.WatchAds(adNetwork);
    AdOverlayView::InstallTouches(engine, Input::Install(engine), adNetwork);
    // After the input system and the ad's hold on touches: what reaches the game.
    TouchRecorder* recorder = nullptr;
    if (recordFile.is_open())
        recorder = &engine.AddSystem<TouchRecorder>(
            engine, recordFile,
            std::vector<std::string>{
                std::string("sawfling ") + SAWFLING_VERSION +
                    " --record: frame 0 is the game scene's first frame; x and y are pixels "
                    "of the screen from its bottom-left corner",
                "replay: sawfling --headless --script FILE, with the same --seed (" +
                    std::to_string(options.seed) +
                    "), --screen and settings and the save data as it was at the start"});
    const bool reporting = options.autoplay || !options.script.empty();
    if (options.autoplay) session.UseBot(options.seed);
    // A script's frames count from the game scene's first frame, after the loading screen.
    bool scriptStarted = options.script.empty();

    int64_t frame = 0;
    int64_t scriptDoneAt = -1;
    int code = 0;
    // A save that failed stops the run at the end of its frame, before anything reports
    // progress the disk does not hold; the store refuses every later write.
    auto saveFailed = [&]() -> bool {
        if (!store.Failed()) return false;
        if (code == 0) {
            Log::Error(store.Failure() + "; the run stops, what was saved before is kept");
            code = 1;
        }
        return true;
    };
    // One frame of the session; false when the run is over.
    auto step = [&]() -> bool {
        if (saveFailed()) return false;
        if (engine.QuitRequested() || gStopSignal != 0) return false;
        if (options.frames && frame >= *options.frames) return false;
        if (options.autoplay && session.PlaysDone() >= *options.autoplay) return false;
        if (!scriptStarted && session.InGame()) {
            session.Finger().SetScript(std::move(script).Get());
            scriptStarted = true;
        }
        if (recorder && !recorder->Started() && session.InGame())
            recorder->StartAt(engine.GetTime().FrameCount() + 1);
        if (!options.script.empty() && scriptStarted && !options.frames) {
            // Without a frame count, a script runs to its end and the play it started.
            if (scriptDoneAt < 0 && session.Finger().ScriptDone()) scriptDoneAt = frame;
            if (scriptDoneAt >= 0 &&
                (!PlayInProgress(session.Report()) || frame - scriptDoneAt >= SCRIPT_TAIL_FRAMES))
                return false;
        }
        // The sound system is there before the game scene's first frame, whose sounds and
        // sound switch look for it; on the loading screen it joins once it is ready.
        if (sound.Pending()) {
            const RenderSystem* render = engine.GetSystem<RenderSystem>();
            sound.Finish(engine, session.InGame(), render && render->Backgrounded());
        }
        session.RunFrame();
        ++frame;
        // A script's play counts while it is in progress: time on the upgrade screen is not play.
        const PlayReport& report = session.Report();
        if (reporting && (options.autoplay || PlayInProgress(report)) &&
            engine.GetTime().FrameCount() - report.PhaseFrame() > MAX_PHASE_FRAMES) {
            code = Fail("play " + std::to_string(session.PlaysDone() + 1) + " was stuck " +
                        PhasePlace(report.CurrentPhase()) + " for " +
                        std::to_string(MAX_PHASE_FRAMES) + " frames");
            return false;
        }
        return true;
    };
    if (windowed) {
        // A screenshot must show its frame exactly, so those runs draw every game frame once,
        // unpaced; otherwise game frames keep to real time and drawing to the display.
        const bool photographing = !options.screenshot.empty();
        WindowOptions window;
        window.runFrame = step;
        window.touchesFromWindow = options.script.empty() && !options.autoplay;
        window.pacing = photographing ? WindowPacing::Lockstep : WindowPacing::RealTime;
        window.frameRateCap = photographing ? 0 : 60;
        // --screen sizes the window; a player's window comes back where it was left.
        const std::filesystem::path windowFile = WindowState::FileBeside(paths.settingsFile);
        if (options.screenGiven) {
            window.window.width = options.screenWidth;
            window.window.height = options.screenHeight;
        } else if (wallClock) {
            if (std::optional<WindowPlacement> kept = WindowState::Load(windowFile))
                WindowState::Apply(*kept, window.window);
        }
        window.onFirstShown = [&](RenderSystem&) {
            if (soundToCome) sound.Begin();
        };
        window.onOpen = [&](RenderSystem& render) {
            driver.Finish();
            AdOverlayView::Attach(render, adNetwork);
            WindowControls::Attach(engine, render, &adNetwork);
            haptics.SetOutput(&rumble.emplace(render.GetWindow()));
            // A click on a reminder brings the game back to the front.
            notifications.SetOnOpened([&render] { render.GetWindow().Raise(); });
        };
        if (!options.screenshot.empty())
            window.screenshots = {{options.screenshotFrame, options.screenshot}};
        window.onClose = [&](RenderSystem& render) {
            haptics.SetOutput(nullptr);
            if (!wallClock || options.screenGiven) return;
            if (Result<Done> saved = WindowState::Save(windowFile, render.GetWindow().Placement());
                !saved)
                Log::Warning(saved.ErrorMessage() + "; the window's place is not kept");
        };
        if (int windowCode = RunWindowed(engine, window); windowCode != 0) code = windowCode;
        // A run that ended on the loading screen still says whether it had sound.
        sound.Finish(engine, true, false);
        notifications.SetOnOpened({});
    } else {
        while (step()) {
        }
    }
    saveFailed();
    if (recorder && !recorder->Ok() && code == 0)
        code = Fail("cannot write the record file " + options.record);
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
