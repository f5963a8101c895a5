#include "game/throw/Thrower.h"

#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/feedback/UIEffector.h"
#include "game/throw/ThrowedObject.h"
#include "game/throw/TimeScaler.h"
#include "game/throw/Weapons.h"

#include <algorithm>
#include <cmath>

namespace {
// The throw's fixed tuning, in one block.
struct ThrowTuning {
    float spinLimitAtLevelOne = 500;      // degrees/second
    float spinLimitPerLevel = 20;         // degrees/second more for each further spin level
    float speedFactor = 0.03f;            // from spin speed times the throw speed rate to velocity
    float maxWeaponAngularVelocity = 100; // radians/second
    float maxTornadoRate = 300;
    // Units/second. Far beyond any level a player reaches; at the int range's levels the
    // launch would carry the weapon further in one step than the physics can sweep, and it
    // drops such a body from the simulation, leaving the weapon hanging in the air.
    float maxLaunchSpeed = 1e6f;
};
constexpr ThrowTuning THROW{};

Vec3 Capped(Vec3 velocity) {
    const float speed = velocity.Length();
    return speed > THROW.maxLaunchSpeed ? velocity * (THROW.maxLaunchSpeed / speed) : velocity;
}
} // namespace

void Thrower::Start() {
    if (Weapons* weapons = Weapons::Instance()) SetWeapon(weapons->Weapon());
    // Taken once: a limit raised later in the play does not change the step.
    _speedOdds = _rotationLimitSpeed / static_cast<float>(_speedChangeFrameCount);
    if (_tornadoEff) _tornadoEff->Emission().rateOverTimeMultiplier = 0;
}

void Thrower::Update() {
    const float turn = _currentRotationSpeed * Time::DeltaTime();
    GetTransform().Rotate(Vec3::Up(), RotationDirection() * turn);
    _turned += turn;
}

void Thrower::SetSpinSpeedByLevel(int level) {
    _rotationLimitSpeed =
        THROW.spinLimitAtLevelOne + static_cast<float>(level - 1) * THROW.spinLimitPerLevel;
}

void Thrower::SetWeapon(const Template& obj) {
    Scene& scene = GetObject().GetScene();
    // Only the old weapon component goes; its object stays where it is.
    if (_weaponInstance) scene.Destroy(*_weaponInstance);
    Transform* hand = _weaponPositionTf ? &_weaponPositionTf->GetTransform() : nullptr;
    SceneObject& copy = scene.Instantiate(obj, hand);
    _weaponInstance = copy.GetComponent<ThrowedObject>();
    Transform& t = copy.GetTransform();
    t.SetLocalPosition(Vec3::Zero());
    t.SetLocalEulerAngles(Vec3::Zero());
    t.SetLocalScale(Vec3::One());
}

void Thrower::PlayHold() {
    if (_manAnimator) _manAnimator->CrossFade(ANIM_HOLD, 0.2f);
}

void Thrower::PlaySwing() {
    if (_manAnimator) _manAnimator->CrossFade(ANIM_SWING, 0.1f);
}

void Thrower::AddRotateSpeed() {
    _addedFrameCount += 1;
    _currentRotationSpeed = std::min(_currentRotationSpeed + _speedOdds, _rotationLimitSpeed);
    if (_tornadoEff)
        _tornadoEff->Emission().rateOverTimeMultiplier =
            std::min(_currentRotationSpeed * _addedFrameCount * 0.001f, THROW.maxTornadoRate);
}

void Thrower::ThrowWeaponOnSpecificAngle() { StartRoutine(ThrowOnAngle(_throwingAngle)); }

float Thrower::MeasureAngle(float angle) const {
    const float heading = GetTransform().EulerAngles().y;
    return DeltaAngle(angle, heading) * static_cast<float>(RotationDirection());
}

// Under half a turn between two measurements, the sign change of the measured angle tells the
// pass. From half a turn a frame on, the samples alias (at a whole turn a frame the heading
// looks still and the throw would never come), so the turn swept since the last one decides.
bool Thrower::PassedReleaseAngle(double turned) const {
    if (turned < 180) return _curentAngle >= 0 && _prevAngle <= 0;
    const double from = _prevAngle;
    return _prevAngle == 0 || std::floor((from + turned) / 360) > std::floor(from / 360);
}

Routine Thrower::ThrowOnAngle(float angle) {
    _prevAngle = _curentAngle = MeasureAngle(angle);
    double prevTurned = _turned, curTurned = _turned;
    // Each test sees the previous frame's measurement, so the throw comes one frame after the
    // heading passes the release angle.
    while (!PassedReleaseAngle(curTurned - prevTurned)) {
        _prevAngle = _curentAngle;
        prevTurned = curTurned;
        _curentAngle = MeasureAngle(angle);
        curTurned = _turned;
        co_await NextFrame{};
    }
    ThrowWeapon();
    co_await NextFrame{};
    _currentRotationSpeed = 0;
    PlaySwing();
}

void Thrower::ThrowWeapon() {
    ThrowedObject* weapon = _weaponInstance.Get();
    SF_ASSERT(weapon, "the thrower has no weapon to throw");
    Rigidbody* rb = weapon->Rb();
    SF_ASSERT(rb, "the weapon has no rigid body");

    rb->SetMaxAngularVelocity(THROW.maxWeaponAngularVelocity);
    if (_currentRotationSpeed >= _rotationLimitSpeed) {
        UIEffector* effector = UIEffector::Instance();
        if (OneshotAnimatedObject* text = effector ? effector->PerfectText() : nullptr)
            text->Generate();
    }
    rb->SetKinematic(false);
    // The weapon stays in this play's objects, so it goes when the play does.
    weapon->GetTransform().SetParent(GetTransform().Parent(), true);
    rb->SetVelocity(Capped(_throwSpeedRate * THROW.speedFactor * _currentRotationSpeed));
    rb->AddTorque({0, -(_currentRotationSpeed * _weaponRotateRate), 0}, ForceMode::VelocityChange);
    weapon->SetGravity(true);
    weapon->ReviceToCenter(0);
    weapon->ShowTrail();
    weapon->PlayConcentratedLinework();
    if (TimeScaler* scaler = TimeScaler::Instance()) scaler->Slow(0.1f, 1);

    auto handlers = OnThrowedWeapon; // a handler added meanwhile does not run for this throw
    for (auto& handler : handlers) handler(*weapon);
}
