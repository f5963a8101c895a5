#include "game/feedback/DistanceMeasure.h"

#include "engine/core/Assert.h"
#include "game/feedback/DistanceView.h"

#include <cmath>
#include <utility>

void DistanceMeasure::StartMeasuring(SceneObject& target,
                                     std::function<void(double)> onEndMeasuring) {
    OnEndMeasuring = std::move(onEndMeasuring);
    if (_distanceView) _distanceView->Show();
    _start.reset(); // the marker as it is now
    _start = StartPoint();
    _targetWeapon = target;
    _distance = 0;
    _best = 0;
    SetText();
}

void DistanceMeasure::Clear() {
    OnEndMeasuring = nullptr;
    _targetWeapon = nullptr;
    _start.reset();
    // A wait left from the last flight must not end the next one early.
    StopRoutine(_sendingEndMeasuring);
    _distance = 0;
    _best = 0;
    SetText();
    if (_distanceView) _distanceView->Hide();
}

DVec3 DistanceMeasure::StartPoint() const {
    if (_start) return *_start;
    SF_ASSERT(_startPos, "DistanceMeasure needs its start marker set by the scene");
    const Vec3 s = _startPos->GetTransform().Position();
    const DVec3& offset = GetObject().GetScene().OriginOffset();
    return {s.x + offset.x, s.y + offset.y, s.z + offset.z};
}

double DistanceMeasure::PositionToDistance(Vec3 position) const {
    const DVec3 s = StartPoint();
    const DVec3& offset = GetObject().GetScene().OriginOffset();
    const double dx = (position.x + offset.x) - s.x, dz = (position.z + offset.z) - s.z;
    return std::sqrt(dx * dx + dz * dz) * METRES_PER_UNIT;
}

// A new best is judged in floats, a float's step of distance at a time: a weapon at rest
// shivers by less than that, and in doubles each shiver would be a new best, so its flight
// would never end.
float DistanceMeasure::BestStep(Vec3 position) const {
    const DVec3 s = StartPoint();
    const DVec3& offset = GetObject().GetScene().OriginOffset();
    const float dx = static_cast<float>((position.x + offset.x) - s.x);
    const float dz = static_cast<float>((position.z + offset.z) - s.z);
    return Vec3{dx, 0, dz}.Length() * METRES_PER_UNIT;
}

void DistanceMeasure::Start() {
    _distance = 0;
    _best = 0;
    SetText();
}

void DistanceMeasure::Update() {
    SceneObject* target = _targetWeapon.Get();
    if (!target || target->IsDestroyed()) return;
    const Vec3 position = target->GetTransform().Position();
    const double d = PositionToDistance(position);
    const float step = BestStep(position);
    // What shows it and what pays for it take it as a float.
    if (HasLeftTheWorld(position, step)) return EndNow();
    if (step <= _best) return;
    _best = step;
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
