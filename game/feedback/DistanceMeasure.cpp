#include "game/feedback/DistanceMeasure.h"

#include "engine/core/Assert.h"
#include "game/feedback/DistanceView.h"

#include <cmath>
#include <utility>

void DistanceMeasure::StartMeasuring(SceneObject& target,
                                     std::function<void(float)> onEndMeasuring) {
    OnEndMeasuring = std::move(onEndMeasuring);
    if (_distanceView) _distanceView->Show();
    _targetWeapon = target;
    _distance = 0;
    SetText();
}

void DistanceMeasure::Clear() {
    OnEndMeasuring = nullptr;
    _targetWeapon = nullptr;
    // A wait left from the last flight must not end the next one early.
    StopRoutine(_sendingEndMeasuring);
    _distance = 0;
    SetText();
    if (_distanceView) _distanceView->Hide();
}

float DistanceMeasure::PositionToDistance(Vec3 position) const {
    SF_ASSERT(_startPos, "DistanceMeasure needs its start marker set by the scene");
    const Vec3 s = _startPos->GetTransform().Position();
    return Vec3{position.x - s.x, 0, position.z - s.z}.Length() * METRES_PER_UNIT;
}

void DistanceMeasure::Start() {
    _distance = 0;
    SetText();
}

void DistanceMeasure::Update() {
    SceneObject* target = _targetWeapon.Get();
    if (!target || target->IsDestroyed()) return;
    const Vec3 position = target->GetTransform().Position();
    const float d = PositionToDistance(position);
    if (HasLeftTheWorld(position, d)) return EndNow();
    if (d <= _distance) return;
    _distance = d;
    SetText();
    StopRoutine(_sendingEndMeasuring);
    _sendingEndMeasuring = StartRoutine(EndMearusing(_endDelay));
}

Routine DistanceMeasure::EndMearusing(float delay) {
    co_await WaitSeconds{delay};
    Finish();
}

// Nothing out there can come back: the course has no floor below the kill height, and a
// position that overflowed or went NaN would poison the best distance and the reward.
bool DistanceMeasure::HasLeftTheWorld(Vec3 position, float distance) const {
    return !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
           !std::isfinite(distance) || position.y < _killHeight;
}

void DistanceMeasure::EndNow() {
    StopRoutine(_sendingEndMeasuring);
    Finish();
}

void DistanceMeasure::Finish() {
    _targetWeapon = nullptr;
    auto callback = OnEndMeasuring; // the callback may set up the next play, and this with it
    if (callback) callback(_distance);
}

void DistanceMeasure::SetText() {
    if (_distanceView) _distanceView->SetDistance(_distance);
}
