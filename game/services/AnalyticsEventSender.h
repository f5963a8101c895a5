// Reports each finished play to the analytics service: the service's post-score event with
// the distance, the play count and the three upgrade levels. Survives scene changes.
#pragma once

#include "engine/core/Handle.h"
#include "game/foundation/SingletonBehaviour.h"

class PlayerLevel;
class PlayTimes;

class AnalyticsEventSender : public SingletonBehaviour<AnalyticsEventSender> {
public:
    // Set by the scene.
    Ref<PlayerLevel> _spinLevel;
    Ref<PlayerLevel> _boostLevel;
    Ref<PlayerLevel> _coinLevel;
    Ref<PlayTimes> _playTimes;

    // Once per finished play, after the play count has counted it; `distance` in metres.
    void PostScore(float distance);

protected:
    void Start() override;
};
