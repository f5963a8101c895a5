// The goal as a moment: the first time in a play that the weapon's distance passes the stage's
// goal, confetti bursts at the gate and "GOAL!" pops up over the screen for a moment. The gate's
// banner carries the goal distance (a label that follows it).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"

#include <string>

class DistanceMeasure;
class GamePlayer;
class GameSequencer;
class OneshotAnimatedObject;
class WorldLabel;

class GoalCelebration : public Component {
public:
    static constexpr float BANNER_HEIGHT = 12; // the banner's middle over the gate's foot

    // Set by the scene.
    Ref<GameSequencer> _sequencer;
    Ref<DistanceMeasure> _measure;
    Template _confetti;                   // burst at the gate, under it
    Ref<OneshotAnimatedObject> _goalText; // the hidden "GOAL!" template
    Ref<WorldLabel> _banner;              // the goal distance, on the gate's banner

    // "50 m" for 50: the goal as the banner writes it.
    static std::string BannerText(double goal);
    // The current play's goal, metres from the start marker; 0 before the first play.
    double GoalDistance() const { return _goal; }
    // The current play has passed its goal.
    bool Passed() const { return _passed; }
    // Goals celebrated since the scene started, one per play at most.
    int Celebrations() const { return _celebrations; }

protected:
    void Update() override;

private:
    void FollowPlay(GamePlayer& player);
    void Celebrate(GamePlayer& player);

    Ref<GamePlayer> _player;
    double _goal = 0;
    bool _passed = false;
    int _celebrations = 0;
};
