// The result panel after a flight: the distance reached, the stage-clear marker when the goal was
// reached or how far short of it a near miss came, the best distance with a "NEW BEST" badge
// when the play beat it, the play's coins behind the coin icon, and the next button the player
// goes on with. Its content pops in as it shows. It lives for the whole game scene; the plays
// feed it and the sequencer listens to next.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>
#include <vector>

class BestDistance;
class UIPop;

class ResultView : public Component {
public:
    // A result this close to the goal without reaching it (a share of the goal) says how close.
    static constexpr double NEAR_MISS = 0.1;

    // Set by the scene.
    Ref<Button> _nextBtn;
    Ref<Text> _distanceText;
    Ref<SceneObject> _stageClearObject;
    Ref<Text> _coinText;
    std::string coinTextHead = "<sprite=\"coins\" index=0>";
    // Optional: the best distance, its label and badge, the near miss's label, the pop.
    Ref<BestDistance> _best;
    Ref<Text> _bestText;
    Ref<SceneObject> _newBestObject;
    Ref<Text> _shortText;
    double _goalDistance = 0; // metres; 0: no near-miss label
    Ref<UIPop> _pop;

    // Raised once per tap on the next button, in the order added.
    std::vector<std::function<void()>> OnClickNextBtn;

    // Fills the panel with the distance in metres and the clear marker, offers the distance to
    // the best (inside the result's transaction: GamePlayer), and shows it.
    void Show(double distance, bool clearStage);
    // Hides the panel and puts the distance back to 0.00 m.
    void Hide();
    // The coin icon followed by `coin`.
    void SetCoinReward(int coin);

    // "2.30 m short" for a result 2.3 m short of `goal`, when that is under a tenth of it and
    // the goal was missed; empty otherwise.
    static std::string ShortText(double distance, double goal, bool cleared);

    Button* NextButton() const { return _nextBtn.Get(); }

private:
    void SetDistance(double distance);
    void _onClick();

    bool _isNextBound = false;
};
