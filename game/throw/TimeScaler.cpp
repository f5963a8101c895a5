#include "game/throw/TimeScaler.h"

#include "engine/core/Time.h"

void TimeScaler::Awake() {
    SingletonBehaviour::Awake();
    // Taken again at the first frame; set here too so a Slow before then never sets a zero step.
    defaultTimeStep = GetTime().FixedStep();
}

void TimeScaler::Start() {
    // A Slow already running has scaled the step; the one from Awake is the default then.
    if (_duration <= 0) defaultTimeStep = GetTime().FixedStep();
}

void TimeScaler::Slow(float timeScale, float duration) {
    GetTime().SetTimeScale(timeScale);
    GetTime().SetFixedStep(defaultTimeStep * timeScale);
    _duration = duration;
}

void TimeScaler::Update() {
    if (_duration <= 0) return;
    _duration -= GetTime().UnscaledDeltaTime();
    if (_duration <= 0) {
        GetTime().SetTimeScale(1);
        GetTime().SetFixedStep(defaultTimeStep);
    }
}
