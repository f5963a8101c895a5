// The first finger on the play field as four streams: drag start, drag deltas, drag end and raw
// pointer positions. Touches over a UI control are ignored, so a press on a button never spins
// the thrower or boosts the weapon.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/reactive/Reactive.h"

class DragManager : public Component {
public:
    // Read-only views; the streams live as long as the component and never complete.
    const EventStream<Unit>& OnStartedDragging() const { return _startDraggingSubject; }
    const EventStream<Unit>& OnEndedDragging() const { return _endDraggingSubject; }
    // Deltas in screen pixels (z is 0); every touch start also sends one zero delta.
    const EventStream<Vec3>& OnDragged() const { return _dragSubject; }
    // Pointer positions in screen pixels.
    const EventStream<Vec3>& OnTouchMoved() const { return _touchMoveSubject; }

    // (Re)starts the per-frame polls; calling it again leaves exactly one set running.
    void ObserveDragging();
    // Stops the polls and the current touch's pairing; a second call does nothing.
    void Dispose();

    // The per-frame tests on the first touch, false while its pointer is over the UI.
    bool IsTouchBegun() const;
    bool IsDragging() const;
    bool IsTouchEnded() const;

private:
    void OnTouchBegan();
    void OnTouchMovedStep();
    void OnTouchEndedStep();

    EventStream<Unit> _startDraggingSubject;
    EventStream<Unit> _endDraggingSubject;
    EventStream<Vec3> _dragSubject;
    EventStream<Vec3> _touchMoveSubject;
    Subscription _subscribing;
    Subscription _touching;
    Subscription _dragging;
    Subscription _leaving;
};
