/*
 * Shows a coin count behind a text head, either at once or by counting up or down over a duration.
 * Both setters stop the running count first, so two routines never write the label in turn.
 * Showing and hiding only change the group's alpha.
 */
#include "game/views/TotalCoinText.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include "game/economy/Counts.h"

#include <cstdint>

void TotalCoinText::Awake() { _cG = GetComponent<CanvasGroup>(); }

// Looks the group up on demand, so Show and Hide also work before Awake has run.
CanvasGroup* TotalCoinText::Group() {
    if (!_cG) _cG = GetComponent<CanvasGroup>();
    return _cG.Get();
}

void TotalCoinText::Show() {
    if (CanvasGroup* group = Group()) group->SetAlpha(1);
}

void TotalCoinText::Hide() {
    if (CanvasGroup* group = Group()) group->SetAlpha(0);
}

void TotalCoinText::SetCount(int count) {
    StopRoutine(_animation);
    _animation = {};
    currentValue = count;
    ShowValue(count);
}

void TotalCoinText::SetCountAnimated(int count) {
    StopRoutine(_animation);
    // Starts from currentValue, which the routine updates each frame, so a count interrupted at
    // 125 goes on from 125 instead of jumping.
    _animation = StartRoutine(CountRoutine(currentValue, count, _duration));
}

Routine TotalCoinText::CountRoutine(int startCount, int endCount, float duration) {
    const double startTime = GetTime().SinceStart();
    const double endTime = startTime + duration;
    // The span is taken in 64 bits: counting between far-apart balances must not wrap.
    const float span = static_cast<float>(int64_t{endCount} - int64_t{startCount});
    do {
        const float p = static_cast<float>(GetTime().SinceStart() - startTime) / duration;
        currentValue = counts::Truncate(static_cast<float>(startCount) + p * span);
        ShowValue(currentValue);
        co_await NextFrame{};
    } while (GetTime().SinceStart() < endTime);
    // The loop can end short of the target, and floats can't hold every int above 16,777,216, so
    // the exact count is set here.
    currentValue = endCount;
    ShowValue(endCount);
}

void TotalCoinText::ShowValue(int value) {
    if (_countText) _countText->SetText(headText + std::to_string(value));
}
