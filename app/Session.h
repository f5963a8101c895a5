// A session of the game, headless or under a window: the scripted finger and the UI's taps, the
// scenes from the loading scene on, the play report, when asked the bot, and the local ads
// network's screen the bot closes. The executable and the play benchmark run their frames
// through it; the caller installs the preference store and the services.
#pragma once

#include "app/Bot.h"
#include "app/PlayReport.h"
#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

#include <optional>
#include <ostream>
#include <vector>

class GameSequencer;
class LocalAdNetwork;
class ScriptedTouchSource;

class PlaySession {
public:
    // Installs the input system with a scripted finger and the UI input, registers the scenes
    // and loads the first one. `out` receives the play lines.
    PlaySession(Engine& engine, std::ostream& out);

    ScriptedTouchSource& Finger() { return *_finger; }
    PlayReport& Report() { return _report; }
    const PlayReport& Report() const { return _report; }
    void UseBot(uint64_t seed, BotStyle style = BotStyle::Varied);
    // The network's full-screen ads hold the bot back until it closes them, and each
    // interstitial that goes up at a next is noted in the report. Not owned; it outlives the
    // session, and its clock is stepped by the frames (AdNetworkClock).
    void WatchAds(const LocalAdNetwork& ads);

    // One frame: the bot's touches, the engine's frame, then the report follows the play. The
    // bot starts once the game scene runs, and goes on from each result by tapping next.
    void RunFrame();
    // The game scene runs (the loading scene is over).
    bool InGame() const { return static_cast<bool>(_sequencer); }
    // The on-screen centre of the next button while the result panel shows.
    std::optional<Vec3> NextButtonTapPoint() const;
    // The upgrade buttons as a player sees them, while their panel shows; empty otherwise.
    std::vector<BotView::Upgrade> UpgradeButtons() const;
    // The full-screen ad's close button, when a tap in the coming frame closes the ad.
    std::optional<Vec3> AdCloseTapPoint() const;
    int PlaysDone() const { return static_cast<int>(_report.Records().size()); }

private:
    Engine* _engine;
    ScriptedTouchSource* _finger;
    PlayReport _report;
    std::optional<Bot> _bot;
    const LocalAdNetwork* _ads = nullptr;
    Ref<GameSequencer> _sequencer;
};
