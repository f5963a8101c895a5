// Touches from a list of events and from calls (the bots' and the tests' finger), turned into
// phases the way a touch screen reports them: a finger reports one phase a frame, Began in its
// first frame, Moved when it moved, Stationary when held still, Ended or Canceled in its last.
// A script's pause and resume lines become its engine's pause notices in their frame.
#pragma once

#include "engine/input/TouchScript.h"
#include "engine/input/TouchSource.h"

#include <deque>
#include <vector>

class Engine;

class ScriptedTouchSource : public TouchSource {
public:
    // Script frame f is delivered in frame startFrame + f of `engine` (which outlives this); 0
    // means the next frame to run.
    explicit ScriptedTouchSource(Engine& engine, std::vector<TouchEvent> script = {},
                                 uint64_t startFrame = 0);

    // Replaces the script and counts its frames from `startFrame` (0: the next frame to run).
    void SetScript(std::vector<TouchEvent> script, uint64_t startFrame = 0);
    // Script events not yet delivered.
    bool ScriptDone() const { return _nextScripted >= _script.size(); }

    // Calls for a finger, delivered in the next polled frame. A press of a finger that is down,
    // or a move or release of one that is up, is ignored with a warning. A release or cancel
    // lifts the finger where the calls before it left it, even before those were delivered.
    void Press(float x, float y, int fingerId = 0);
    void MoveTo(float x, float y, int fingerId = 0);
    void Release(int fingerId = 0);
    void Cancel(int fingerId = 0);
    // Down after all the events given so far.
    bool IsDown(int fingerId = 0) const;

    void Poll(uint64_t frame, std::vector<Touch>& out) override;

private:
    struct Finger {
        int id = 0;
        bool down = false;       // as reported so far
        bool willBeDown = false; // after every queued event
        Vec3 position{};         // as reported so far
        Vec3 willBeAt{};         // after every queued event: where a release given now lifts
        std::deque<TouchEvent> pending{};
    };

    Finger& FingerFor(int fingerId);
    void Enqueue(TouchEvent event);
    static bool Step(Finger& finger, Touch& touch);

    Engine* _engine;
    std::vector<TouchEvent> _script;
    size_t _nextScripted = 0;
    uint64_t _startFrame = 0;
    std::vector<Finger> _fingers; // in the order they first went down
};
