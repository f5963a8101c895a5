/*
 * Keeps a scene's coroutines and delayed method calls and runs those whose time has come. When a
 * routine reaches a co_await, await_transform records in its promise when it may go on; RunDue
 * checks that record through IsDue and resumes the routine. Stopping or cancelling sets a flag
 * first, and Sweep removes flagged entries later, because code run from RunDue can change both
 * lists while they are being walked. The _running count tells the stopping methods whether they
 * may sweep at once.
 */
#include "engine/core/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace {
// N frames of 1/N second add up to slightly less than one second in binary; a wait of exactly
// that length is over in the N-th frame, not the one after.
constexpr double kTimeSlack = 1e-9;

bool IsDue(const RoutineWait& w, const Time& time) {
    // Holds even when the time is already reached: WaitSeconds{0} made in frame 120 goes on in
    // frame 121 at the earliest.
    if (time.FrameCount() < w.notBeforeFrame) return false;
    switch (w.kind) {
    case RoutineWait::Kind::Frame: return true;
    case RoutineWait::Kind::Scaled: return time.SinceStart() + kTimeSlack >= w.until;
    case RoutineWait::Kind::Real: return time.RealSinceStart() + kTimeSlack >= w.until;
    }
    return true;
}
} // namespace

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = {RoutineWait::Kind::Frame, 0, clock->FrameCount() + 1};
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    wait = {RoutineWait::Kind::Scaled, clock->SinceStart() + w.seconds, clock->FrameCount() + 1};
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitRealSeconds w) {
    wait = {RoutineWait::Kind::Real, clock->RealSinceStart() + w.seconds, clock->FrameCount() + 1};
    return {};
}

Routines::~Routines() {
    for (auto& e : _entries) e.handle.destroy();
}

RoutineHandle Routines::Start(Component& owner, Routine routine) {
    uint64_t id = _nextId++;
    Routine::Handle handle = routine.Release();
    // The first step may reach a co_await, whose await_transform reads the clock, so it is set
    // before Resume.
    if (handle) handle.promise().clock = _time;
    _entries.push_back({id, &owner, handle});
    Resume(_entries.back());
    return {id};
}

void Routines::Resume(Entry& e) {
    // Copied out because a routine started inside resume() can grow _entries and move this entry.
    Routine::Handle h = e.handle;
    ++_running;
    h.resume(); // may start or stop routines: `e` is not touched after this
    --_running;
}

void Routines::Stop(RoutineHandle handle) {
    for (auto& e : _entries)
        if (e.id == handle.id) e.stopped = true;
    // A running coroutine's frame must not be destroyed under it, so while _running is above zero
    // the flagged entry stays for a later Sweep.
    if (_running == 0) Sweep();
}

bool Routines::IsRunning(RoutineHandle handle) const {
    return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) {
        return e.id == handle.id && !e.stopped && !e.handle.done();
    });
}

// Leaves the owner's delayed calls in place; DropOwnedBy cancels those as well.
void Routines::StopOwnedBy(const Component& owner) {
    for (auto& e : _entries)
        if (e.owner == &owner) e.stopped = true;
    if (_running == 0) Sweep();
}

void Routines::Invoke(Component& owner, size_t method, float delaySeconds) {
    _calls.push_back({&owner, method, _time->SinceStart() + delaySeconds});
}

void Routines::CancelInvoke(const Component& owner, size_t method) {
    for (auto& c : _calls)
        if (c.owner == &owner && c.method == method) c.cancelled = true;
}

void Routines::DropOwnedBy(const Component& owner) {
    StopOwnedBy(owner);
    for (auto& c : _calls)
        if (c.owner == &owner) c.cancelled = true;
    if (_running == 0) Sweep();
}

void Routines::RunDue() {
    // Routines started during this phase have waited for nothing yet: only the ones already
    // here are looked at.
    ++_running;
    size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = _entries[i];
        // The flag is tested before the owner is read, since DropOwnedBy flags entries whose owner
        // is about to go.
        if (e.stopped || e.handle.done() || e.owner->IsDestroyed()) continue;
        if (!IsDue(e.handle.promise().wait, *_time)) continue;
        Resume(e);
    }
    // Counted after the routines have run, so a call without delay made by one of them can still
    // run in this phase, while one added by a called method waits for the next.
    size_t callCount = _calls.size();
    for (size_t i = 0; i < callCount; ++i) {
        if (_calls[i].cancelled || _calls[i].owner->IsDestroyed()) continue;
        if (_time->SinceStart() + kTimeSlack < _calls[i].due) continue;
        // Marked before the call so it runs once, and the fields are copied out because a method
        // that invokes itself again may reallocate _calls.
        _calls[i].cancelled = true;
        Component* owner = _calls[i].owner;
        size_t method = _calls[i].method;
        ComponentSteps::CallMethod(*owner, method); // may append to _calls
    }
    --_running;
    Sweep();
}

void Routines::Sweep() {
    std::erase_if(_entries, [](Entry& e) {
        if (!e.stopped && !e.handle.done()) return false;
        // The handle does not own its frame, and a finished routine stays suspended at its final
        // point, so the frame has to be destroyed by hand before the entry goes.
        e.handle.destroy();
        return true;
    });
    std::erase_if(_calls, [](const Call& c) { return c.cancelled; });
}

size_t Routines::RunningCount() const {
    return std::count_if(_entries.begin(), _entries.end(),
                         [](const Entry& e) { return !e.stopped && !e.handle.done(); });
}
