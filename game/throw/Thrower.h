// The character that holds the weapon: it spins about its vertical axis faster with every
// counted drag event, up to the spin upgrade's limit, and lets the weapon go the frame after its
// heading passes the release angle, with a launch speed proportional to the spin.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/fx/ParticleEffect.h"

#include <functional>
#include <string>
#include <vector>

class ThrowedObject;

class Thrower : public Component {
public:
    inline static const std::string ANIM_HOLD = "Hold";
    inline static const std::string ANIM_SWING = "Swing";

    // Set by the scene.
    Ref<SceneObject> _weaponPositionTf; // the hand: the weapon is made under its transform
    float _rotationLimitSpeed = 20;     // degrees/second; SetSpinSpeedByLevel replaces it
    int _speedChangeFrameCount = 200;   // counted drag events from 0 to the limit
    Vec3 _throwSpeedRate{0, 0.05f, 1};  // launch velocity per unit of spin, before the 0.03
    float _weaponRotateRate = 0.01f;    // weapon spin (radians/second) per unit of spin speed
    Ref<Animator> _manAnimator;
    float _throwingAngle = -45; // release heading, degrees
    bool _isMinusRotation = false;
    Ref<ParticleEffect> _tornadoEff;

    // Raised once, at the throw, with the released weapon; handlers run in the order added.
    std::vector<std::function<void(ThrowedObject&)>> OnThrowedWeapon;

    int RotationDirection() const { return _isMinusRotation ? -1 : 1; }
    float AddedFrameCount() const { return _addedFrameCount; }
    float CurrentRotationSpeed() const { return _currentRotationSpeed; }
    float RotationLimitSpeed() const { return _rotationLimitSpeed; }
    // The weapon in the hand, and after the throw the one thrown; null before the first frame.
    ThrowedObject* WeaponInstance() const { return _weaponInstance.Get(); }

    // Level 1 gives 500 degrees/second, each further level 20 more.
    void SetSpinSpeedByLevel(int level);
    // Puts a fresh copy of the weapon template into the hand, replacing the one there.
    void SetWeapon(const Template& obj);
    void PlayHold();
    void PlaySwing();
    // One spin-up step, per counted drag event.
    void AddRotateSpeed();
    void ResetRotateSpeed() { _currentRotationSpeed = 0; }
    // Waits for the heading to pass the release angle, then throws.
    void ThrowWeaponOnSpecificAngle();

protected:
    void Start() override;
    void Update() override;

private:
    // Signed degrees from the release angle to the heading, positive once past it.
    float MeasureAngle(float angle) const;
    // The test of the release routine; `turned`: degrees turned between its two measurements.
    bool PassedReleaseAngle(double turned) const;
    Routine ThrowOnAngle(float angle);
    void ThrowWeapon();

    Ref<ThrowedObject> _weaponInstance;
    float _speedOdds = 0;
    float _currentRotationSpeed = 0;
    float _addedFrameCount = 0;
    float _prevAngle = 0;
    float _curentAngle = 0;
    double _turned = 0; // degrees turned in all, for the release test at very high spin
};
