/*
 * Polls the sequencer each frame for the current play and, while a weapon is being measured,
 * compares its distance with the goal's. A change of player resets the state through FollowPlay
 * before that check, and the passed flag then keeps Celebrate to one call per play. Both distances
 * come from the same DistanceMeasure, so they share a start point and a unit.
 */
#include "game/feedback/GoalCelebration.h"

#include "engine/ui/NumberFormat.h"
#include "game/feedback/DistanceMeasure.h"
#include "game/gameflow/GameSequencer.h"
#include "game/gameflow/Stage.h"
#include "game/views/WorldLabel.h"
#include "game/world/OneshotAnimatedObject.h"

#include <cmath>

std::string GoalCelebration::BannerText(double goal) {
    // Whole metres, as a goal is set; anything finer keeps its two decimals.
    if (goal == std::floor(goal) && std::fabs(goal) < 1e9)
        return std::to_string(static_cast<long long>(goal)) + " m";
    return FormatF2(goal) + " m";
}

void GoalCelebration::Update() {
    GamePlayer* player = _sequencer ? _sequencer->GamePlayerInstance() : nullptr;
    if (!player) return;
    if (player != _player.Get()) FollowPlay(*player);
    if (_passed || !_measure || !_measure->IsMeasuring()) return;
    // Taken as the flight goes, from the stage's goal as it stood at its first frame.
    if (Stage* stage = player->GetStage())
        _goal = _measure->PositionToDistance(stage->GoalPosition());
    // A goal of 0 is left out, as the distance of 0 at the start of a flight would already reach
    // it.
    if (_goal > 0 && _measure->Distance() >= _goal) Celebrate(*player);
}

void GoalCelebration::FollowPlay(GamePlayer& player) {
    _player = player;
    _passed = false;
    Stage* stage = player.GetStage();
    if (!stage || !_measure) return;
    _goal = _measure->PositionToDistance(stage->GoalPosition());
    if (_banner && stage->_goal)
        _banner->Follow(*stage->_goal, {0, BANNER_HEIGHT, 0}, BannerText(_goal));
}

void GoalCelebration::Celebrate(GamePlayer& player) {
    _passed = true;
    // Counted even when the confetti, the gate or the text is not set.
    ++_celebrations;
    Stage* stage = player.GetStage();
    if (_confetti && stage && stage->_goal)
        GetScene().Instantiate(_confetti, &stage->_goal->GetTransform()).SetActive(true);
    if (OneshotAnimatedObject* text = _goalText.Get()) text->Generate();
}
