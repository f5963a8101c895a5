// The scene-wide slow-motion switch: scales game time and the physics step together, and puts
// both back once a stretch of real time has passed, whatever the scale.
#pragma once

#include "game/foundation/SingletonBehaviour.h"

class TimeScaler : public SingletonBehaviour<TimeScaler> {
public:
    // Starts (or restarts) slow motion at `timeScale` for `duration` real seconds.
    void Slow(float timeScale, float duration);

    bool IsSlowed() const { return _duration > 0; }
    // The physics step as it was before any slow motion.
    float DefaultTimeStep() const { return defaultTimeStep; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    float _duration = 0; // real seconds left; 0 or less: none
    float defaultTimeStep = 0;
};
