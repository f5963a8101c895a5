// A notification server for tests, on a bus given by address: it owns
// org.freedesktop.Notifications, records every Notify and CloseNotification in order, answers
// Notify with ids 1, 2, ..., signals NotificationClosed for each close, and sends ActionInvoked
// when the test clicks a notification. It runs on a thread of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sd_bus;

class TestNotificationServer {
public:
    struct Notified {
        uint32_t id = 0;
        std::string appName;
        uint32_t replacesId = 0;
        std::string appIcon;
        std::string summary;
        std::string body;
        std::vector<std::string> actions;
        std::map<std::string, std::string> hints; // strings as they are, numbers as text
        int32_t expireTimeout = 0;
    };

    // Connects and owns the name; Ready() is false (and Error() says why) when it could not.
    explicit TestNotificationServer(const std::string& busAddress);
    ~TestNotificationServer();
    TestNotificationServer(const TestNotificationServer&) = delete;
    TestNotificationServer& operator=(const TestNotificationServer&) = delete;

    bool Ready() const { return _error.empty(); }
    const std::string& Error() const { return _error; }

    // "Notify 1", "CloseNotification 1", in the order they came.
    std::vector<std::string> Calls() const;
    std::vector<Notified> Notifications() const;
    // Sends ActionInvoked(id, action) from the server's thread; returns once it is sent.
    void Click(uint32_t id, const std::string& action = "default");
    // The user dismissing it: NotificationClosed(id, 2), sent like a click.
    void Dismiss(uint32_t id);
    // Waits until `done` holds, at most `limit`; `done` may call the accessors above.
    bool WaitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) const;

private:
    struct Methods;
    struct Signal {
        uint32_t id;
        std::string action; // empty: NotificationClosed
    };
    void Run();
    void Send(Signal signal);

    sd_bus* _bus = nullptr;
    std::string _error;
    mutable std::mutex _mutex;
    std::vector<std::string> _calls;
    std::vector<Notified> _notified;
    std::deque<Signal> _signals;
    uint64_t _signalsSent = 0;
    uint64_t _signalsAsked = 0;
    uint32_t _nextId = 1;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};
