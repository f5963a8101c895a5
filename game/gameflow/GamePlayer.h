// The wiring of one play: the pre-play screen, drag input to the thrower, the throw to the
// camera, the distance measure, the fuel meter and the weapon's boost, and the end of measuring
// to the coin reward, the result panel and the play count. A copy of the game player template is
// made for every play; everything wired here ends with that copy, except the result panel's
// binding to the play's reward, which ends with the panel or the reward's next reset.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <functional>
#include <vector>

class CoinReward;
class DistanceMeasure;
class DragManager;
class FuelMeterPanel;
class LevelUpGroupManager;
class NavToPlayView;
class PlayTimes;
class PlayerLevel;
class ResultView;
class Stage;
class ThrowedObject;
class Thrower;
class TotalCoinText;

class GamePlayer : public Component {
public:
    // Set by the scene; the drag manager and the thrower are the copy's own, the rest are
    // scene-wide and shared by every play. The result view and the coin reward are the very
    // ones the sequencer holds.
    Ref<DragManager> _dragManager;
    Ref<Thrower> _thrower;
    Ref<NavToPlayView> _navToPlayView;
    Ref<DistanceMeasure> _distanceMeasuring;
    Ref<TotalCoinText> _totalCoinText;
    Ref<ResultView> _resultView;
    Ref<PlayerLevel> _spinLevel;
    Ref<PlayerLevel> _fuelLevel;
    Ref<FuelMeterPanel> _fuelMeterPanel;
    Ref<CoinReward> _coinReward;
    Ref<PlayTimes> _playTimes;
    Ref<LevelUpGroupManager> _levelUpGroup;

    // Raised once per play when measuring ends, after the result steps, with the distance in
    // metres and whether it reached the stage's goal; the runners report plays from here.
    std::vector<std::function<void(double distance, bool cleared)>> OnPlayEnded;

    // Wires the play on the given stage; called once, on the inactive copy, before activation.
    void Init(Stage& stage);
    Stage* GetStage() const { return _stage.Get(); }

private:
    void WireFuelAndBoost(ThrowedObject& weapon);
    void OnEndMeasuring(double distance);

    Ref<Stage> _stage;
};
