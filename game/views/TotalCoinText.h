// The coin counter of the pre-play screen: the coin icon followed by the balance. A new balance
// counts from the number on screen to the target over _duration seconds of game time instead of
// jumping, so it slows down with the game in slow motion.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <string>

class TotalCoinText : public Component {
public:
    // Set by the scene.
    float _duration = 1; // seconds of game time one count takes; positive
    Ref<Text> _countText;
    std::string headText = "<sprite=\"coins\" index=0>";

    // Opacity 1 / 0 at once; the object stays active, so a running count goes on while hidden.
    void Show();
    void Hide();
    // Stops any count and shows `count` at once.
    void SetCount(int count);
    // Stops any count and counts from the number on screen to `count` over _duration seconds.
    void SetCountAnimated(int count);

    int CurrentValue() const { return currentValue; }

protected:
    void Awake() override;

private:
    Routine CountRoutine(int startCount, int endCount, float duration);
    void ShowValue(int value);
    CanvasGroup* Group();

    RoutineHandle _animation;
    int currentValue = 0;
    Ref<CanvasGroup> _cG;
};
