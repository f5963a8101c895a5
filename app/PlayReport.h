// Follows the plays of a headless session and writes one JSON line per play once it is settled
// (its coins banked by the next button, or the run over with the result still showing), then a
// summary line: what the bot and the touch scripts print, and what their tests read.
#pragma once

#include "engine/core/Handle.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

class GamePlayer;
class GameSequencer;
class LevelUpManager;
class ThrowedObject;
class Time;

struct PlayRecord {
    int play = 0;
    double distance = 0; // metres, as measured
    uint64_t frames = 0; // from the frame of the first touch to the end of measuring
    int obstructionsBroken = 0;
    float launchSpeed = 0; // units/second at the throw
    bool perfect = false;  // thrown at full spin speed
    bool cleared = false;  // reached the stage's goal
    int coins = 0;         // the play's reward
    int balance = 0;       // the coin total once the play was settled
    int playTimes = 0;     // the persisted play count after this play
    // The persisted upgrade levels when the play ended.
    int spinLevel = 0;
    int fuelLevel = 0;
    int coinLevel = 0;
    // The levels reached by level-ups granted for a rewarded ad on this play's upgrade screen
    // (no coins paid); the other level-ups were bought at their price.
    std::vector<int> spinRewarded;
    std::vector<int> fuelRewarded;
    std::vector<int> coinRewarded;
    // Game seconds from the game scene's first frame to the interstitial that went up at this
    // play's next; empty when none did.
    std::optional<double> interstitialAt;
};

class PlayReport {
public:
    enum class Phase { Waiting, Spinning, Thrown, Ended };

    // Lines go to `out`; frames and times are read from `time` (both outlive the report).
    PlayReport(std::ostream& out, const Time& time) : _out(&out), _time(&time) {}

    // After each frame: settles the play that next moved on from, then follows the sequencer's
    // current play if it is not followed yet.
    void Follow(GameSequencer& sequencer);
    // Before Follow, from whoever watches the ads network: an interstitial went up in the frame
    // just run. It belongs to the play on its result, whose next was tapped in that frame.
    void NoteInterstitialShown();
    // The followed play's result is on screen and waits for next.
    bool AwaitingNext() const { return _pending.has_value(); }
    // Phase of the play followed now.
    Phase CurrentPhase() const { return _phase; }
    // The frame in which the current phase began.
    uint64_t PhaseFrame() const { return _phaseFrame; }
    // Settled plays, in order.
    const std::vector<PlayRecord>& Records() const { return _records; }

    // {"summary": {...}} over every settled play, after the line of a play still on its result
    // (reported with the balance as it stands: its coins were never banked).
    void WriteSummary();

private:
    void SetPhase(Phase phase);
    void OnThrow(GamePlayer& player, ThrowedObject& weapon);
    void OnEnd(GamePlayer& player, double distance, bool cleared);
    void Settle();
    // Counts the rewarded level-ups of each upgrade button, once per button.
    void WatchLevelUps(GamePlayer& player);

    std::ostream* _out;
    const Time* _time;
    Ref<GameSequencer> _sequencer;
    Ref<GamePlayer> _followed;
    Phase _phase = Phase::Waiting;
    uint64_t _phaseFrame = 0;
    uint64_t _startFrame = 0;
    std::optional<double> _gameStart; // game time of the game scene's first frame
    PlayRecord _current;
    std::optional<PlayRecord> _pending;
    std::vector<PlayRecord> _records;
    std::vector<Ref<LevelUpManager>> _watched;
};
