/*
 * Turns the input system's touches into script lines, with frames counted from the chosen start.
 * Nothing is written for touches until StartAt has set that frame and noted the screen size and
 * the fingers already down. PollInput then filters by two lists: _skipped holds back fingers from
 * before the start, and _down lets moves and lifts through only after their press was written. A
 * lift takes the finger off its list, so the same id can be pressed and recorded again.
 */
#include "engine/input/TouchRecorder.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <charconv>

namespace {
// The shortest text that reads back as the same float, so a replay lands on the same pixel.
std::string Number(float v) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("0");
}

// Null for Stationary, which needs no line: a scripted finger with no queued event reports
// Stationary by itself.
const char* ActionName(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began: return "down";
    case TouchPhase::Moved: return "move";
    case TouchPhase::Ended: return "up";
    case TouchPhase::Canceled: return "cancel";
    case TouchPhase::Stationary: break;
    }
    return nullptr;
}

const std::vector<Touch>& TouchesOf(const Engine& engine) {
    // Static because a reference is returned, which must stay valid after the call.
    static const std::vector<Touch> none;
    const Input* input = Input::Find(engine);
    return input ? input->Touches() : none;
}

bool Contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
} // namespace

TouchRecorder::TouchRecorder(Engine& engine, std::ostream& out,
                             const std::vector<std::string>& header)
    : _engine(&engine), _out(&out) {
    for (const std::string& line : header) *_out << "# " << line << '\n';
    _out->flush();
}

void TouchRecorder::StartAt(uint64_t frame) {
    _start = frame;
    _screenWidth = _engine->GetScreen().Width();
    _screenHeight = _engine->GetScreen().Height();
    *_out << "# screen " << _screenWidth << "x" << _screenHeight << '\n';
    _out->flush();
    _skipped.clear();
    // Fingers that end or cancel in this list are not skipped: their lift is already past, so
    // skipping them would swallow the next press of that id.
    for (const Touch& t : TouchesOf(*_engine))
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
            _skipped.push_back(t.fingerId);
}

void TouchRecorder::PollInput() {
    if (!_start) return;
    const uint64_t frame =
        _engine->GetTime().FrameCount() + 1; // the clocks advance after the input step
    if (frame < *_start) return;
    if (_engine->GetScreen().Width() != _screenWidth ||
        _engine->GetScreen().Height() != _screenHeight) {
        _screenWidth = _engine->GetScreen().Width();
        _screenHeight = _engine->GetScreen().Height();
        // The size line starts with '#', so the script parser ignores it and the replayed events
        // are unaffected.
        Log::Warning("record: the screen is now " + std::to_string(_screenWidth) + "x" +
                     std::to_string(_screenHeight) + "; a replay runs on one screen size");
        *_out << "# screen " << _screenWidth << "x" << _screenHeight << " from frame "
              << frame - *_start << '\n';
    }
    bool wrote = false;
    for (const Touch& t : TouchesOf(*_engine)) {
        const bool lifts = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        if (Contains(_skipped, t.fingerId)) {
            if (lifts) std::erase(_skipped, t.fingerId);
            continue;
        }
        if (t.phase == TouchPhase::Began) {
            if (!Contains(_down, t.fingerId)) _down.push_back(t.fingerId);
        } else if (!Contains(_down, t.fingerId)) {
            continue; // moves or a lift of a press the recording never saw
        }
        // With a start at frame 100, finger 1 moving to (200, 350.5) in frame 105 is written as "5
        // move 200 350.5 1". The finger field is optional in the script and is left off for finger
        // 0.
        const char* action = ActionName(t.phase);
        if (!action) continue;
        *_out << frame - *_start << ' ' << action << ' ' << Number(t.position.x) << ' '
              << Number(t.position.y);
        if (t.fingerId != 0) *_out << ' ' << t.fingerId;
        *_out << '\n';
        if (lifts) std::erase(_down, t.fingerId);
        wrote = true;
    }
    // Each frame's lines reach the file, so a run that is killed keeps what it recorded.
    if (wrote) _out->flush();
}
