#include "game/throw/DragManager.h"

#include "engine/input/Input.h"

namespace {
// The phase tests look at the first touch only; a pointer over the UI never counts.
bool FirstTouchIs(const Engine& engine, TouchPhase phase) {
    const Input* input = Input::Find(engine);
    if (!input || input->TouchCount() < 1) return false;
    const Touch touch = input->GetTouch(0);
    if (touch.phase != phase) return false;
    return !input->IsPointerOverUI(touch.fingerId);
}

Vec3 PointerPosition(const Engine& engine) {
    const Input* input = Input::Find(engine);
    return input ? input->PointerPosition() : Vec3{};
}
} // namespace

bool DragManager::IsTouchBegun() const { return FirstTouchIs(GetEngine(), TouchPhase::Began); }
bool DragManager::IsDragging() const { return FirstTouchIs(GetEngine(), TouchPhase::Moved); }
// A touch the system cancelled (the window lost focus mid-spin) ends the drag as a lift would,
// so a spin with enough drag events still throws instead of leaving the thrower stuck.
bool DragManager::IsTouchEnded() const {
    return FirstTouchIs(GetEngine(), TouchPhase::Ended) ||
           FirstTouchIs(GetEngine(), TouchPhase::Canceled);
}

void DragManager::ObserveDragging() {
    Dispose();
    _touching = EveryUpdate(GetEngine())
                    .Where([this] { return IsTouchBegun(); })
                    .Subscribe([this] { OnTouchBegan(); })
                    .AddTo(GetObject());
    _dragging = EveryUpdate(GetEngine())
                    .Where([this] { return IsDragging(); })
                    .Subscribe([this] { OnTouchMovedStep(); })
                    .AddTo(GetObject());
    _leaving = EveryUpdate(GetEngine())
                   .Where([this] { return IsTouchEnded(); })
                   .Subscribe([this] { OnTouchEndedStep(); })
                   .AddTo(GetObject());
}

void DragManager::Dispose() {
    _touching.Dispose();
    _dragging.Dispose();
    _leaving.Dispose();
    _subscribing.Dispose();
}

void DragManager::OnTouchBegan() {
    _startDraggingSubject.OnNext();
    _dragSubject.OnNext(Vec3::Zero());
    // A touch whose end was never seen (cancelled, or lifted over the UI) left its pairing
    // running; ending it here keeps every later movement to one delta.
    _subscribing.Dispose();
    _subscribing = _touchMoveSubject.Pairwise().Subscribe(
        [this](const Pair<Vec3>& p) { _dragSubject.OnNext(p.Current - p.Previous); });
    _touchMoveSubject.OnNext(PointerPosition(GetEngine()));
}

void DragManager::OnTouchMovedStep() { _touchMoveSubject.OnNext(PointerPosition(GetEngine())); }

void DragManager::OnTouchEndedStep() {
    _endDraggingSubject.OnNext();
    _subscribing.Dispose();
}
