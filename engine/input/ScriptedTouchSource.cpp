#include "engine/input/ScriptedTouchSource.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <string>

ScriptedTouchSource::ScriptedTouchSource(Engine& engine, std::vector<TouchEvent> script,
                                         uint64_t startFrame)
    : _engine(&engine) {
    SetScript(std::move(script), startFrame);
}

void ScriptedTouchSource::SetScript(std::vector<TouchEvent> script, uint64_t startFrame) {
    // Stable, so events of one frame keep their written order.
    std::stable_sort(script.begin(), script.end(),
                     [](const TouchEvent& a, const TouchEvent& b) { return a.frame < b.frame; });
    _script = std::move(script);
    _nextScripted = 0;
    _startFrame = startFrame != 0 ? startFrame : _engine->GetTime().FrameCount() + 1;
}

ScriptedTouchSource::Finger& ScriptedTouchSource::FingerFor(int fingerId) {
    for (Finger& f : _fingers)
        if (f.id == fingerId) return f;
    _fingers.push_back(Finger{.id = fingerId});
    return _fingers.back();
}

bool ScriptedTouchSource::IsDown(int fingerId) const {
    for (const Finger& f : _fingers)
        if (f.id == fingerId) return f.willBeDown;
    return false;
}

void ScriptedTouchSource::Enqueue(TouchEvent event) {
    Finger& f = FingerFor(event.fingerId);
    bool wantsDown = event.action == TouchAction::Down;
    if (wantsDown == f.willBeDown) {
        Log::Warning("touch: finger " + std::to_string(event.fingerId) +
                     (wantsDown ? " is already down; press ignored" : " is not down; ignored"));
        return;
    }
    if (event.action != TouchAction::Move) f.willBeDown = wantsDown;
    f.willBeAt = {event.x, event.y, 0};
    f.pending.push_back(event);
}

void ScriptedTouchSource::Press(float x, float y, int fingerId) {
    Enqueue({.action = TouchAction::Down, .x = x, .y = y, .fingerId = fingerId});
}

void ScriptedTouchSource::MoveTo(float x, float y, int fingerId) {
    Enqueue({.action = TouchAction::Move, .x = x, .y = y, .fingerId = fingerId});
}

// A press and a release given in one frame (a quick click) lift the finger where it went down,
// not where the previous touch was last reported.
void ScriptedTouchSource::Release(int fingerId) {
    Finger& f = FingerFor(fingerId);
    Enqueue(
        {.action = TouchAction::Up, .x = f.willBeAt.x, .y = f.willBeAt.y, .fingerId = fingerId});
}

void ScriptedTouchSource::Cancel(int fingerId) {
    Finger& f = FingerFor(fingerId);
    Enqueue({.action = TouchAction::Cancel,
             .x = f.willBeAt.x,
             .y = f.willBeAt.y,
             .fingerId = fingerId});
}

// One frame of one finger: a press takes a frame of its own (Began), then moves of the same
// frame are merged, and a lift ends the frame (Ended or Canceled). Events left over wait for the
// next frame, so a press and a lift given for one frame report Began, then Ended.
bool ScriptedTouchSource::Step(Finger& f, Touch& touch) {
    touch.fingerId = f.id;
    if (!f.down) {
        if (f.pending.empty() || f.pending.front().action != TouchAction::Down) return false;
        const TouchEvent& e = f.pending.front();
        f.position = {e.x, e.y, 0};
        f.down = true;
        f.pending.pop_front();
        touch.phase = TouchPhase::Began;
        touch.position = f.position;
        touch.deltaPosition = {};
        return true;
    }
    Vec3 before = f.position;
    touch.phase = TouchPhase::Stationary;
    while (!f.pending.empty()) {
        const TouchEvent& e = f.pending.front();
        if (e.action == TouchAction::Down) break;
        f.position = {e.x, e.y, 0};
        TouchAction action = e.action;
        f.pending.pop_front();
        if (action == TouchAction::Up || action == TouchAction::Cancel) {
            touch.phase = action == TouchAction::Up ? TouchPhase::Ended : TouchPhase::Canceled;
            f.down = false;
            break;
        }
    }
    if (touch.phase == TouchPhase::Stationary && !(f.position == before))
        touch.phase = TouchPhase::Moved;
    touch.position = f.position;
    touch.deltaPosition = f.position - before;
    return true;
}

void ScriptedTouchSource::Poll(uint64_t frame, std::vector<Touch>& out) {
    // Compared as a difference: start + script frame could wrap for a far-off frame.
    while (_nextScripted < _script.size() && frame >= _startFrame &&
           frame - _startFrame >= _script[_nextScripted].frame) {
        const TouchEvent& e = _script[_nextScripted++];
        // Pause notices go out at the input step, where a window's focus changes send theirs.
        if (IsPauseNotice(e.action)) {
            _engine->SendPause(e.action == TouchAction::Pause);
            continue;
        }
        Enqueue(e);
    }
    for (Finger& f : _fingers) {
        Touch touch;
        if (Step(f, touch)) out.push_back(touch);
    }
    // A finger that has gone up with nothing queued leaves the list, so the order of the list
    // stays the order in which the fingers now down went down.
    std::erase_if(_fingers, [](const Finger& f) { return !f.down && f.pending.empty(); });
}
