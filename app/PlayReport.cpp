/*
 * Follows a GameSequencer's plays and writes one JSON line for each finished play, then a summary
 * line. Follow hooks each new GamePlayer, whose drag, throw and end events fill _current and move
 * the phase from Waiting through Spinning and Thrown to Ended. OnEnd copies _current into
 * _pending, where it waits until the next play appears or the summary is written; Settle then adds
 * the balance and prints it. In that gap NoteInterstitialShown can still mark the record.
 */
#include "app/PlayReport.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/economy/CoinReward.h"
#include "game/economy/LevelUpGroupManager.h"
#include "game/economy/LevelUpManager.h"
#include "game/economy/PlayTimes.h"
#include "game/economy/PlayerLevel.h"
#include "game/economy/TotalCoin.h"
#include "game/gameflow/GameSequencer.h"
#include "game/gameflow/Stage.h"
#include "game/throw/DragManager.h"
#include "game/throw/ThrowedObject.h"
#include "game/throw/Thrower.h"
#include "game/world/Course.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {
using Json = nlohmann::ordered_json;

// Two decimals, as the distance label shows them; keeps the lines short and stable.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }

int CountBroken(const Stage* stage) {
    if (!stage) return 0;
    const SceneObject& root = stage->GetObject();
    // The course drops what the flight left behind, and keeps the count of it.
    if (const Course* course = root.GetComponent<Course>()) return course->BrokenCount();
    return Course::CountBroken(root);
}

// An ordered_json keeps the keys in the order written here. The interstitial's time is reduced to
// whether there was one.
Json ToJson(const PlayRecord& r) {
    return Json{{"play", r.play},
                {"distance", Round2(r.distance)},
                {"frames", r.frames},
                {"obstructions_broken", r.obstructionsBroken},
                {"launch_speed", Round2(r.launchSpeed)},
                {"perfect", r.perfect},
                {"cleared", r.cleared},
                {"coins", r.coins},
                {"balance", r.balance},
                {"play_times", r.playTimes},
                {"levels", {{"spin", r.spinLevel}, {"fuel", r.fuelLevel}, {"coin", r.coinLevel}}},
                {"rewarded",
                 {{"spin", r.spinRewarded}, {"fuel", r.fuelRewarded}, {"coin", r.coinRewarded}}},
                {"interstitial_shown", r.interstitialAt.has_value()}};
}

int LevelOf(const Ref<PlayerLevel>& level) { return level ? level->Level() : 0; }
} // namespace

void PlayReport::Follow(GameSequencer& sequencer) {
    _sequencer = sequencer;
    GamePlayer* player = sequencer.GamePlayerInstance();
    if (!player) return;
    // The first play appears in the sequencer's first frame, the one that starts the scene's
    // clocks for pacing.
    if (!_gameStart) _gameStart = _time->SinceStart();
    if (_followed == player) return;
    // A new play comes only from next, which banked the last one's coins.
    Settle();
    _followed = player;
    // Settle has to run before this, because the number comes from the records already stored:
    // with two settled, the new play is 3. A play replaced before it ended left no record, so its
    // number is used again.
    _current = PlayRecord{.play = static_cast<int>(_records.size()) + 1};
    SetPhase(Phase::Waiting);
    WatchLevelUps(*player);

    Ref<GamePlayer> followed = player;
    // Only the first drag of a play counts, so dragging again does not move the start frame.
    player->_dragManager->OnStartedDragging()
        .First()
        .Subscribe([this] {
            _startFrame = _time->FrameCount();
            SetPhase(Phase::Spinning);
        })
        .AddTo(*player);
    // After the play's own handlers, so the weapon is already on its way.
    player->_thrower->OnThrowedWeapon.push_back([this, followed](ThrowedObject& weapon) {
        if (followed) OnThrow(*followed, weapon);
    });
    // Like the throw callback, this holds a plain `this`, so the report must outlive the player's
    // callbacks. An empty `followed` turns both into no-ops.
    player->OnPlayEnded.push_back([this, followed](double distance, bool cleared) {
        if (followed) OnEnd(*followed, distance, cleared);
    });
}

void PlayReport::WatchLevelUps(GamePlayer& player) {
    LevelUpGroupManager* group = player._levelUpGroup.Get();
    if (!group) return;
    for (const Ref<LevelUpManager>& mng : group->_levelUpMngs) {
        // Managers can be met again on a later play; _watched gives each a single callback, since
        // a second one would list every rewarded level twice.
        if (!mng || std::find(_watched.begin(), _watched.end(), mng) != _watched.end()) continue;
        _watched.push_back(mng);
        // A pointer to member rather than to a vector: the list is chosen once, but the callback
        // applies it to whatever _current is when the level-up happens, so it stays right from
        // play to play.
        std::vector<int> PlayRecord::*counter = nullptr;
        if (mng->_levelData == player._spinLevel)
            counter = &PlayRecord::spinRewarded;
        else if (mng->_levelData == player._fuelLevel)
            counter = &PlayRecord::fuelRewarded;
        else if (player._coinReward && mng->_levelData == player._coinReward->_coinLevel)
            counter = &PlayRecord::coinRewarded;
        if (!counter) continue;
        mng->OnLevelUp.push_back([this, counter](const LevelUpRecord& record) {
            if (dynamic_cast<const LevelUpWithReward*>(record.get()))
                (_current.*counter).push_back(record->Level);
        });
    }
}

void PlayReport::NoteInterstitialShown() {
    // Counts from when the first play was seen: a game start at 2.0 and an ad at 32.5 give 30.5.
    // Without a pending record the call does nothing, and a second ad before Settle overwrites the
    // time.
    if (_pending && _gameStart) _pending->interstitialAt = _time->SinceStart() - *_gameStart;
}

void PlayReport::SetPhase(Phase phase) {
    _phase = phase;
    _phaseFrame = _time->FrameCount();
}

void PlayReport::OnThrow(GamePlayer& player, ThrowedObject& weapon) {
    Thrower& thrower = *player._thrower;
    _current.launchSpeed = weapon.Rb() ? weapon.Rb()->Velocity().Length() : 0;
    // Reaching the limit exactly is already perfect.
    _current.perfect = thrower.CurrentRotationSpeed() >= thrower.RotationLimitSpeed();
    SetPhase(Phase::Thrown);
}

void PlayReport::OnEnd(GamePlayer& player, double distance, bool cleared) {
    _current.distance = distance;
    _current.cleared = cleared;
    // Measured from the first drag, not from the play's appearance: a drag at frame 100 and an end
    // at frame 460 give 360.
    _current.frames = _time->FrameCount() - _startFrame;
    _current.obstructionsBroken = CountBroken(player.GetStage());
    _current.coins = player._coinReward->Value();
    _current.playTimes = player._playTimes->Value();
    _current.spinLevel = LevelOf(player._spinLevel);
    _current.fuelLevel = LevelOf(player._fuelLevel);
    _current.coinLevel = player._coinReward ? LevelOf(player._coinReward->_coinLevel) : 0;
    // A copy, so that the balance can be filled in later, once the coins are banked.
    _pending = _current;
    SetPhase(Phase::Ended);
}

void PlayReport::Settle() {
    // Lets Follow and WriteSummary both call this freely: a record is written once, then _pending
    // is empty.
    if (!_pending) return;
    PlayRecord record = *_pending;
    _pending.reset();
    if (_sequencer) record.balance = _sequencer->_totalCoin->Value();
    _records.push_back(record);
    *_out << ToJson(record).dump() << '\n' << std::flush;
}

void PlayReport::WriteSummary() {
    // Brings in the last play, which no following play has settled; without it the totals would
    // miss that play.
    Settle();
    double total = 0, best = 0;
    int broken = 0, perfect = 0, cleared = 0;
    uint64_t frames = 0;
    for (const PlayRecord& r : _records) {
        total += r.distance;
        best = std::max(best, static_cast<double>(r.distance));
        broken += r.obstructionsBroken;
        perfect += r.perfect ? 1 : 0;
        cleared += r.cleared ? 1 : 0;
        frames += r.frames;
    }
    // With no plays the mean is 0 instead of a division by zero. Totals use the unrounded
    // distances and are rounded only here: 10 and 25 give a best of 25 and a mean of 17.5.
    const size_t n = _records.size();
    Json summary{{"plays", n},
                 {"best_distance", Round2(best)},
                 {"mean_distance", n ? Round2(total / static_cast<double>(n)) : 0.0},
                 {"obstructions_broken", broken},
                 {"perfect", perfect},
                 {"cleared", cleared},
                 {"frames", frames}};
    *_out << Json{{"summary", summary}}.dump() << '\n' << std::flush;
}
