// The wiring of one play: drag input to the thrower, the throw to the camera, the distance
// measure and the weapon's boost, and the end of measuring to the play's result. A copy of the
// game player template is made for every play; everything wired here ends with that copy.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <functional>
#include <vector>

class DragManager;
class Thrower;
class ThrowedObject;
class DistanceMeasure;
class Stage;

class GamePlayer : public Component {
public:
    // Set by the scene; the drag manager and the thrower are the copy's own.
    Ref<DragManager> _dragManager;
    Ref<Thrower> _thrower;
    Ref<DistanceMeasure> _distanceMeasuring;

    // Raised once per play when measuring ends, after the result steps, with the distance in
    // metres and whether it reached the stage's goal; the runners report plays from here.
    std::vector<std::function<void(float distance, bool cleared)>> OnPlayEnded;

    // Wires the play on the given stage; called once, on the inactive copy, before activation.
    void Init(Stage& stage);
    Stage* GetStage() const { return _stage.Get(); }

private:
    void WireFuelAndBoost(ThrowedObject& weapon);
    void OnEndMeasuring(float distance);

    Ref<Stage> _stage;
};
