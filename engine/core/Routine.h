// Timed routines as C++20 coroutines. A routine is running, waiting or done. Its first step
// runs inside the call that starts it; after that the frame loop resumes it in the routine
// phase (after the per-frame steps) once its wait is over:
//   co_await NextFrame{};           the next frame
//   co_await WaitSeconds{s};        s seconds of scaled game time (0: the next frame)
//   co_await WaitRealSeconds{s};    s seconds of real time, whatever the time scale
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

class Component;
class Time;

struct NextFrame {};
struct WaitSeconds {
    float seconds;
};
struct WaitRealSeconds {
    float seconds;
};

struct RoutineWait {
    enum class Kind { Frame, Scaled, Real } kind = Kind::Frame;
    double until = 0; // clock reading at which the wait is over
    uint64_t notBeforeFrame = 0;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        const Time* clock = nullptr; // its scene's, set before the first step
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitRealSeconds w);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : _h(o._h) { o._h = nullptr; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (_h) _h.destroy();
    }
    Handle Release() {
        Handle h = _h;
        _h = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) : _h(h) {}
    Handle _h;
};

// What StartRoutine returns: lets the owner stop the routine; a stale handle is harmless.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// The scene's running routines and delayed calls, timed by its engine's clocks.
class Routines {
public:
    explicit Routines(const Time& time) : _time(&time) {}
    ~Routines();
    Routines(const Routines&) = delete;
    Routines& operator=(const Routines&) = delete;

    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    bool IsRunning(RoutineHandle handle) const;
    void StopOwnedBy(const Component& owner);

    void Invoke(Component& owner, size_t method, float delaySeconds);
    void CancelInvoke(const Component& owner, size_t method);
    // Drops routines and calls of an owner whose destruction completes now.
    void DropOwnedBy(const Component& owner);

    // The frame loop's routine phase: resumes what is due, then runs the due delayed calls.
    void RunDue();
    size_t RunningCount() const;

private:
    struct Entry {
        uint64_t id;
        Component* owner;
        Routine::Handle handle;
        bool stopped = false;
    };
    struct Call {
        Component* owner;
        size_t method;
        double due;
        bool cancelled = false;
    };
    void Resume(Entry& e);
    void Sweep();

    const Time* _time;
    std::vector<Entry> _entries;
    std::vector<Call> _calls;
    uint64_t _nextId = 1;
    int _running = 0; // nesting depth of Resume, so a routine's own stop is deferred
};
