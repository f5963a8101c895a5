// The loading screen's clock: it fills the progress bar on a fixed timetable, slow at first and
// faster towards the end (about 5.3 seconds in all), then opens the game scene. The bar follows
// no real loading; the game scene loads by name in one step at the end.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/views/AnimatedProgressbar.h"

#include <string>

class LoadSceneScript : public Component {
public:
    // Ends of the first two speed bands, and progress per second in each of the three.
    static constexpr float _period1 = 0.1f;
    static constexpr float _period2 = 0.3f;
    static constexpr float speed1 = 0.06f;
    static constexpr float speed2 = 0.15f;
    static constexpr float speed3 = 0.3f;

    // Set by the scene.
    Ref<AnimatedProgressbar> _progressBar;
    std::string _firstGameSceneName = "GameScene";

    // Progress from 0 upward; it may pass 1 slightly, the bar never does. A scene may start it
    // part-way.
    float _amount = 0;

protected:
    void Update() override;
};
