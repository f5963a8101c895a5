// The base of every throwable weapon: a body that waits kinematic in the thrower's hand, then
// flies under a gravity of its own (weaker until it first touches the ground), drifts to the
// course's centre line and boosts upward from a fuel tank while the player holds the screen.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reactive/Reactive.h"

#include <functional>
#include <vector>

class ThrowedObectPart;

// A weapon's flight, set as one block by the scene (Tune); the defaults are the component's.
struct FlightTuning {
    float gravityBeforeGroundCollision = -0.49f; // units/second²
    float gravityAfterGroundCollision = -0.98f;  // units/second²
    Vec3 boostDirection{0, 0.1f, 0}; // velocity change per boosted frame, not time-scaled
    float fuelDecreasingRate = 0.1f; // fuel units per game second while boosting
};

class ThrowedObject : public Component {
public:
    // Set by the scene.
    Ref<ParticleEffect> _concentratedLineworkEff; // speed lines, shown from throw to ground
    std::vector<Ref<ThrowedObectPart>> _parts;
    float _gravityBeforeGroundCollision = FlightTuning{}.gravityBeforeGroundCollision;
    float _gravityAfterGroundCollision = FlightTuning{}.gravityAfterGroundCollision;
    std::vector<Ref<ParticleEffect>> _boostEffs;
    Vec3 _boostDirection = FlightTuning{}.boostDirection;
    float _fuelDecreasingRate = FlightTuning{}.fuelDecreasingRate;

    // Every flight field at once, so a scene's tuning is one block that replaces them all.
    void Tune(const FlightTuning& flight) {
        _gravityBeforeGroundCollision = flight.gravityBeforeGroundCollision;
        _gravityAfterGroundCollision = flight.gravityAfterGroundCollision;
        _boostDirection = flight.boostDirection;
        _fuelDecreasingRate = flight.fuelDecreasingRate;
    }

    // Raised on every report of a part's contact (a break, the ground), before the weapon's
    // own effects; handlers run in the order added and must not destroy the weapon.
    std::vector<std::function<void(Collider& child, Collider& other)>> OnChildCollision;

    // Vertical acceleration now: the after-ground value once the ground was touched.
    float Gravity() const;
    // The weapon's body, found on this object at the first frame.
    Rigidbody* Rb() const { return _rb ? _rb.Get() : GetComponent<Rigidbody>(); }
    // Fuel left over tank size, the current rate at once to a new subscriber; 0 with no tank.
    Observable<float> OnChangedFuelRate() const;
    // Fuel left; below 0 after a boost on an empty tank.
    float CurrentFuel() const { return _currentFuelAmt.Value(); }
    float TotalFuel() const { return _totalFuelAmt; }
    bool IsBoosting() const { return _isBoost; }
    bool IsAfterGroundCollision() const { return _isAfterGroundCollision; }

    void SetGravity(bool useGravity);
    // Starts pulling the weapon's x toward `centerX`, one step per frame until the ground.
    void ReviceToCenter(float centerX);
    void PlayConcentratedLinework();
    void StopConcentratedLinework();
    // Does nothing without a tank; an empty tank still gives one more burn and push.
    void BoostOn();
    void BoostOff();
    // Fills the tank for the fuel upgrade level.
    void SetFuelByLevel(int level);
    static float CalcFuelFromLevel(int level);

    virtual void ShowSpecialEffect() = 0;
    // A part of this weapon (`child`) touched the ground's or an obstruction's collider.
    virtual void DoOnChildCollision(Collider& child, Collider& other);
    virtual void ShowTrail() {}

protected:
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    void ApplyGravityIfNeed();
    void CheckFuelOnBoost();
    Routine _revice(float centerX);

    Ref<Rigidbody> _rb;
    bool _isUsedGravity = false;
    bool _isAfterGroundCollision = false;
    bool _isBoost = false;
    float _totalFuelAmt = 0;
    ReactiveValue<float> _currentFuelAmt{0.0f};
    RoutineHandle _revicer;
};
