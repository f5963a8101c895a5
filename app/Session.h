// A headless session of the game: the scripted finger, the scenes, the play report and, when
// asked, the bot. The executable and the play benchmark run their frames through it.
#pragma once

#include "app/Bot.h"
#include "app/PlayReport.h"
#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

#include <optional>
#include <ostream>

class GameSequencer;
class ScriptedTouchSource;

class PlaySession {
public:
    // Installs the input system with a scripted finger, registers the scenes and loads the
    // first one. `out` receives the play lines.
    PlaySession(Engine& engine, std::ostream& out);

    ScriptedTouchSource& Finger() { return *_finger; }
    PlayReport& Report() { return _report; }
    const PlayReport& Report() const { return _report; }
    void UseBot(uint64_t seed, BotStyle style = BotStyle::Varied);

    // One frame: the bot's touches, the engine's frame, then the report follows the play. A
    // finished play makes way for the next one after the frame that follows its end (the next
    // button's job once the result panel has one).
    void RunFrame();
    int PlaysDone() const { return static_cast<int>(_report.Records().size()); }

private:
    Engine* _engine;
    ScriptedTouchSource* _finger;
    PlayReport _report;
    std::optional<Bot> _bot;
    Ref<GameSequencer> _sequencer;
};
