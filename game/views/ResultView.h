// The result panel after a flight: the distance reached, the stage-clear marker when the goal was
// reached, the play's coins behind the coin icon, and the next button the player goes on with.
// It lives for the whole game scene; the plays feed it and the sequencer listens to next.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>
#include <vector>

class ResultView : public Component {
public:
    // Set by the scene.
    Ref<Button> _nextBtn;
    Ref<Text> _distanceText;
    Ref<SceneObject> _stageClearObject;
    Ref<Text> _coinText;
    std::string coinTextHead = "<sprite=\"coins\" index=0>";

    // Raised once per tap on the next button, in the order added.
    std::vector<std::function<void()>> OnClickNextBtn;

    // Fills the panel with the distance in metres and the clear marker, and shows it.
    void Show(double distance, bool clearStage);
    // Hides the panel and puts the distance back to 0.00 m.
    void Hide();
    // The coin icon followed by `coin`.
    void SetCoinReward(int coin);

    Button* NextButton() const { return _nextBtn.Get(); }

private:
    void SetDistance(double distance);
    void _onClick();

    bool _isNextBound = false;
};
