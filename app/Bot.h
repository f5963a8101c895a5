// The headless player: it plays whole plays through the same touch path as a script (press,
// drag frames, release, boost presses in flight, a tap on the result's next button), with every
// choice drawn from its seed, so a seed always plays the same game.
#pragma once

#include "app/PlayReport.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <optional>
#include <vector>

class ScriptedTouchSource;

enum class BotStyle {
    Varied,    // some releases below the threshold, most above, some at full speed
    FullSpeed, // every play spun to the limit and boosted: the benchmark's standard play
};

class Bot {
public:
    Bot(ScriptedTouchSource& finger, uint64_t seed, BotStyle style = BotStyle::Varied);

    // Decides the touches of the frame about to run from the phase of the followed play;
    // `nextButton` is the on-screen centre of the next button while the result shows.
    void BeforeFrame(const PlayReport& report, std::optional<Vec3> nextButton);

private:
    struct Press {
        int waitBefore = 0; // frames with the finger up before pressing
        int moves = 0;      // frames of movement (drag) while down
        int holds = 0;      // frames held still while down
    };
    enum class State { Planning, Spin, AwaitThrow, Flight, Done, Result };

    uint64_t Next();
    int Between(int lo, int hi); // inclusive
    void PlanSpin();
    void PlanBoosts();
    bool StepPresses(std::vector<Press>& presses); // true once all are played
    void MoveFinger();
    void TapNext(std::optional<Vec3> nextButton);

    ScriptedTouchSource* _finger;
    uint64_t _state;
    BotStyle _style;
    State _phase = State::Planning;
    int _play = 0;
    std::vector<Press> _spin;
    std::vector<Press> _boosts;
    size_t _press = 0;
    int _countdown = 0;
    bool _down = false;
    float _angle = 0; // the finger circles while it drags, so every frame moves it
    float _cx = 0, _cy = 0;
};
