// Follows the plays of a headless session and writes one JSON line per finished play, then a
// summary line: what the bot and the touch scripts print, and what their tests read.
#pragma once

#include "engine/core/Handle.h"

#include <cstdint>
#include <ostream>
#include <vector>

class GamePlayer;
class GameSequencer;
class ThrowedObject;

struct PlayRecord {
    int play = 0;
    float distance = 0;  // metres, as measured
    uint64_t frames = 0; // from the frame of the first touch to the end of measuring
    int obstructionsBroken = 0;
    float launchSpeed = 0; // units/second at the throw
    bool perfect = false;  // thrown at full spin speed
    bool cleared = false;  // reached the stage's goal
};

class PlayReport {
public:
    enum class Phase { Waiting, Spinning, Thrown, Ended };

    explicit PlayReport(std::ostream& out) : _out(&out) {}

    // Starts following the sequencer's current play, if it is not followed yet.
    void Follow(GameSequencer& sequencer);
    // Phase of the play followed now.
    Phase CurrentPhase() const { return _phase; }
    // The frame in which the current phase began.
    uint64_t PhaseFrame() const { return _phaseFrame; }
    const std::vector<PlayRecord>& Records() const { return _records; }

    // {"summary": {...}} over every finished play.
    void WriteSummary() const;

private:
    void SetPhase(Phase phase);
    void OnThrow(GamePlayer& player, ThrowedObject& weapon);
    void OnEnd(GamePlayer& player, float distance, bool cleared);

    std::ostream* _out;
    Ref<GamePlayer> _followed;
    Phase _phase = Phase::Waiting;
    uint64_t _phaseFrame = 0;
    uint64_t _startFrame = 0;
    PlayRecord _current;
    std::vector<PlayRecord> _records;
};
