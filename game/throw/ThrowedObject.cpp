/*
 * Each frame adds gravity and then, while boosting, burns fuel and pushes the body. Boosting runs
 * from BoostOn until BoostOff, which CheckFuelOnBoost also calls once the tank is spent. The first
 * ground contact switches to the second gravity value, hides the speed lines and ends the centring
 * routine.
 */
#include "game/throw/ThrowedObject.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "game/world/Ground.h"

float ThrowedObject::Gravity() const {
    return _isAfterGroundCollision ? _gravityAfterGroundCollision : _gravityBeforeGroundCollision;
}

Observable<float> ThrowedObject::OnChangedFuelRate() const {
    // Without a tank the rate is 0 rather than 0/0, so a meter subscribed before the tank is
    // filled never reads NaN.
    return _currentFuelAmt.Select(
        [this](float fuel) { return _totalFuelAmt > 0 ? fuel / _totalFuelAmt : 0.0f; });
}

void ThrowedObject::Start() {
    _rb = GetComponent<Rigidbody>();
    // All of the weapon's gravity is its own.
    if (_rb) _rb->SetUseGravity(false);
    StopConcentratedLinework();
}

void ThrowedObject::Update() {
    ApplyGravityIfNeed();
    CheckFuelOnBoost();
}

void ThrowedObject::ApplyGravityIfNeed() {
    if (!_isUsedGravity || !_rb) return;
    // Acceleration times frame time is the velocity gained this frame, independent of mass: -0.49
    // over 0.02 s adds -0.0098.
    _rb->AddForce({0, Gravity() * GetTime().DeltaTime(), 0}, ForceMode::VelocityChange);
}

void ThrowedObject::CheckFuelOnBoost() {
    if (!_isBoost) return;
    _currentFuelAmt.SetValue(_currentFuelAmt.Value() - _fuelDecreasingRate * GetTime().DeltaTime());
    if (_rb) _rb->AddForce(_boostDirection, ForceMode::VelocityChange);
    // Tested after the push, so the frame that empties the tank still boosts and can leave the
    // fuel slightly below 0.
    if (_currentFuelAmt.Value() <= 0) BoostOff();
}

void ThrowedObject::SetGravity(bool useGravity) { _isUsedGravity = useGravity; }

void ThrowedObject::ReviceToCenter(float centerX) { _revicer = StartRoutine(_revice(centerX)); }

Routine ThrowedObject::_revice(float centerX) {
    for (;;) {
        Transform& t = GetTransform();
        const Vec3 from = t.Position();
        t.SetPosition(Lerp(from, {centerX, from.y, from.z}, Clamp01(GetTime().DeltaTime())));
        co_await NextFrame{};
    }
}

void ThrowedObject::PlayConcentratedLinework() {
    if (_concentratedLineworkEff) _concentratedLineworkEff->GetObject().SetActive(true);
}

void ThrowedObject::StopConcentratedLinework() {
    if (_concentratedLineworkEff) _concentratedLineworkEff->GetObject().SetActive(false);
}

void ThrowedObject::BoostOn() {
    // The test is on the tank size: an empty tank still gives one more burn and push.
    if (_totalFuelAmt <= 0) return;
    _isBoost = true;
    for (auto& eff : _boostEffs)
        if (eff) eff->Play();
}

void ThrowedObject::BoostOff() {
    _isBoost = false;
    for (auto& eff : _boostEffs)
        if (eff) eff->Stop();
}

float ThrowedObject::CalcFuelFromLevel(int level) { return 1.2f + 0.05f * level; }

void ThrowedObject::SetFuelByLevel(int level) {
    // The size is set before the fuel because OnChangedFuelRate divides by it when the fuel
    // changes. Level 1 gives 1.25, or 12.5 game seconds of boost at a rate of 0.1.
    _totalFuelAmt = CalcFuelFromLevel(level);
    _currentFuelAmt.SetValue(_totalFuelAmt);
}

void ThrowedObject::DoOnChildCollision(Collider& child, Collider& other) {
    auto handlers = OnChildCollision; // a handler may add another
    for (auto& handler : handlers) handler(child, other);
}

void ThrowedObject::OnCollisionEnter(const Collision& collision) {
    if (!collision.collider || !collision.collider->GetObject().GetComponent<Ground>()) return;
    _isAfterGroundCollision = true;
    StopConcentratedLinework();
    if (_revicer) StopRoutine(_revicer);
}
