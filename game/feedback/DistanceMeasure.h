// Measures the thrown weapon's greatest horizontal distance from the start marker, shows it on
// the distance label, and ends the flight once no new best has come for _endDelay seconds of
// game time, handing the best distance to the play's callback. 4 world units make a metre.
// A weapon that leaves the world (below the kill height, or a position that is no longer a
// number) ends its flight at once with the best distance measured inside the world.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <functional>
#include <limits>
#include <optional>

class DistanceView;

class DistanceMeasure : public Component {
public:
    inline static constexpr float METRES_PER_UNIT = 0.25f;

    // Set by the scene.
    Ref<SceneObject> _startPos;
    Ref<DistanceView> _distanceView;
    float _endDelay = 2; // seconds of game time without a new best
    // World height (y) below which the weapon has left the world; no floor unless the scene
    // sets one.
    float _killHeight = std::numeric_limits<float>::lowest();

    // Begins measuring `target`; `onEndMeasuring` gets the best distance once, at the end.
    void StartMeasuring(SceneObject& target, std::function<void(double)> onEndMeasuring);
    // Between plays: no target, no callback, distance 0, label hidden, no end pending.
    void Clear();
    // Metres from the start marker on the horizontal plane; height never counts. In doubles,
    // with the scene's origin offset added, so a flight far out measures as exactly as one near.
    double PositionToDistance(Vec3 position) const;

    double Distance() const { return _distance; }
    bool IsMeasuring() const { return _targetWeapon != nullptr; }

protected:
    void Start() override;
    void Update() override;

private:
    Routine EndMearusing(float delay);
    bool HasLeftTheWorld(Vec3 position, float distance) const;
    void EndNow();
    void Finish(); // measuring stops and the callback gets the best distance
    void SetText();

    // The start marker where the scene was built, taken at the start of the flight: once the
    // origin has moved far, the marker's own float position is coarse.
    DVec3 StartPoint() const;
    float BestStep(Vec3 position) const;

    Ref<SceneObject> _targetWeapon;
    std::optional<DVec3> _start;
    double _distance = 0;
    float _best = 0; // _distance as a float sees it
    RoutineHandle _sendingEndMeasuring;
    std::function<void(double)> OnEndMeasuring;
};
