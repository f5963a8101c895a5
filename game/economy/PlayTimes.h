// The number of finished plays, kept in the preference store under "PLAY_TIMES"; raised by one
// at the end of every play and reported with the score.
#pragma once

#include "engine/core/Component.h"
#include "engine/reactive/ReactiveValue.h"

#include <string>

class PlayTimes : public Component {
public:
    inline static const std::string PLAY_TIMES_KEY = "PLAY_TIMES";

    // Set by the scene.
    int _initPlayTimes = 0; // the count of a first run

    int Value() const { return _playTimesRP.Value(); }
    // The current count at once, then every change.
    const ReactiveValue<int>& OnValueChanged() const { return _playTimesRP; }

    // One more finished play, written before returning.
    void Add();

protected:
    void Awake() override;

private:
    int Read();
    void Write(int playTimes);

    ReactiveValue<int> _playTimesRP;
};
