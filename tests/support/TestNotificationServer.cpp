/*
 * Plays the desktop's notification service on a bus, using one connection driven by a background
 * thread. Incoming calls are handled in sd_bus_process and recorded under `_mutex`; the accessors
 * return copies taken under the same lock. Signals go the other way: Click and Dismiss queue one,
 * Run emits it, and the sender waits for the sent count to catch up. The connection is set up
 * before the thread starts and closed after it is joined, so the two threads do not use it at
 * once.
 */
#include "tests/support/TestNotificationServer.h"

#include <systemd/sd-bus.h>

#include <cstring>

namespace {
constexpr const char* NAME = "org.freedesktop.Notifications";
constexpr const char* PATH = "/org/freedesktop/Notifications";
constexpr const char* INTERFACE = "org.freedesktop.Notifications";
} // namespace

// The server's methods; they run on its thread, inside sd_bus_process.
struct TestNotificationServer::Methods {
    static TestNotificationServer& Self(void* data) {
        return *static_cast<TestNotificationServer*>(data);
    }

    // Reads the a{sv} dictionary into text and leaves the message just after it. Strings are kept,
    // bytes become decimal text, and other types are skipped with their signature noted, so a
    // boolean is stored as "<b>".
    static int ReadHints(sd_bus_message* m, std::map<std::string, std::string>& hints) {
        int r = sd_bus_message_enter_container(m, 'a', "{sv}");
        // Entering returns 0 when no entry is left, which ends the loop without an error; a
        // negative value means failure.
        while (r >= 0 && (r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
            const char* key = nullptr;
            const char* contents = nullptr;
            if ((r = sd_bus_message_read(m, "s", &key)) < 0) break;
            // A variant can be entered only with the signature of its contents, so that is looked
            // up first.
            if ((r = sd_bus_message_peek_type(m, nullptr, &contents)) < 0) break;
            if ((r = sd_bus_message_enter_container(m, 'v', contents)) < 0) break;
            if (std::strcmp(contents, "s") == 0) {
                const char* text = nullptr;
                r = sd_bus_message_read(m, "s", &text);
                hints[key] = text ? text : "";
            } else if (std::strcmp(contents, "y") == 0) {
                uint8_t byte = 0;
                r = sd_bus_message_read(m, "y", &byte);
                hints[key] = std::to_string(byte);
            } else {
                r = sd_bus_message_skip(m, contents);
                hints[key] = std::string("<") + contents + ">";
            }
            // Containers close from the inside out: the variant, then the dictionary entry.
            if (r >= 0) r = sd_bus_message_exit_container(m);
            if (r >= 0) r = sd_bus_message_exit_container(m);
        }
        if (r >= 0) r = sd_bus_message_exit_container(m);
        return r;
    }

    static int Notify(sd_bus_message* m, void* data, sd_bus_error*) {
        TestNotificationServer& self = Self(data);
        Notified n;
        const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        // Arguments must be read in signature order, "susssasa{sv}i": these five, then the
        // actions, the hints and the timeout.
        int r = sd_bus_message_read(m, "susss", &app, &n.replacesId, &icon, &summary, &body);
        if (r < 0) return r;
        n.appName = app;
        n.appIcon = icon;
        n.summary = summary;
        n.body = body;
        char** actions = nullptr;
        if ((r = sd_bus_message_read_strv(m, &actions)) < 0) return r;
        for (char** a = actions; a && *a; ++a) {
            n.actions.emplace_back(*a);
            // sd_bus_message_read_strv gives the caller both the array and its strings, so each
            // string is freed once copied.
            free(*a);
        }
        free(actions);
        if ((r = ReadHints(m, n.hints)) < 0) return r;
        if ((r = sd_bus_message_read(m, "i", &n.expireTimeout)) < 0) return r;
        {
            // Recording comes before the reply, so a client that has its id can already be found
            // in both lists.
            std::lock_guard lock(self._mutex);
            n.id = self._nextId++;
            self._calls.push_back("Notify " + std::to_string(n.id));
            self._notified.push_back(n);
        }
        return sd_bus_reply_method_return(m, "u", n.id);
    }

    static int CloseNotification(sd_bus_message* m, void* data, sd_bus_error*) {
        TestNotificationServer& self = Self(data);
        uint32_t id = 0;
        int r = sd_bus_message_read(m, "u", &id);
        if (r < 0) return r;
        {
            std::lock_guard lock(self._mutex);
            self._calls.push_back("CloseNotification " + std::to_string(id));
        }
        // 3: closed by a call to CloseNotification.
        sd_bus_emit_signal(self._bus, PATH, INTERFACE, "NotificationClosed", "uu", id, 3u);
        return sd_bus_reply_method_return(m, "");
    }

    static int GetCapabilities(sd_bus_message* m, void*, sd_bus_error*) {
        return sd_bus_reply_method_return(m, "as", 3, "actions", "body", "icon-static");
    }

    static int GetServerInformation(sd_bus_message* m, void*, sd_bus_error*) {
        return sd_bus_reply_method_return(m, "ssss", "test", "sawfling", "1", "1.2");
    }

    static const sd_bus_vtable* Table();
};

const sd_bus_vtable* TestNotificationServer::Methods::Table() {
    // Static because sd-bus keeps a pointer to the table rather than a copy.
    static const sd_bus_vtable table[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", &Methods::Notify, 0),
        SD_BUS_METHOD("CloseNotification", "u", "", &Methods::CloseNotification, 0),
        SD_BUS_METHOD("GetCapabilities", "", "as", &Methods::GetCapabilities, 0),
        SD_BUS_METHOD("GetServerInformation", "", "ssss", &Methods::GetServerInformation, 0),
        SD_BUS_SIGNAL("NotificationClosed", "uu", 0),
        SD_BUS_SIGNAL("ActionInvoked", "us", 0),
        SD_BUS_VTABLE_END,
    };
    return table;
}

TestNotificationServer::TestNotificationServer(const std::string& busAddress) {
    int r = sd_bus_new(&_bus);
    if (r >= 0) r = sd_bus_set_address(_bus, busAddress.c_str());
    if (r >= 0) r = sd_bus_set_bus_client(_bus, 1);
    if (r >= 0) r = sd_bus_start(_bus);
    // `this` comes back to the handlers as their `data` argument, which Self casts back.
    if (r >= 0)
        r = sd_bus_add_object_vtable(_bus, nullptr, PATH, INTERFACE, Methods::Table(), this);
    // The name is requested last, so whoever sees it appear finds the methods in place.
    if (r >= 0) r = sd_bus_request_name(_bus, NAME, 0);
    if (r < 0) {
        _error = std::string("notification server: ") + std::strerror(-r);
        return;
    }
    _thread = std::thread([this] { Run(); });
}

TestNotificationServer::~TestNotificationServer() {
    // The thread must have ended before the bus it uses is closed; after a failed setup there is
    // no thread to join.
    _stop = true;
    if (_thread.joinable()) _thread.join();
    if (_bus) sd_bus_flush_close_unref(_bus);
}

void TestNotificationServer::Run() {
    while (!_stop) {
        // Handles what is already queued; the call returns 0 when there is nothing left to do.
        while (sd_bus_process(_bus, nullptr) > 0) {
        }
        std::deque<Signal> signals;
        {
            std::lock_guard lock(_mutex);
            // Taking the whole queue at once lets the signals be emitted without holding the lock.
            signals.swap(_signals);
        }
        for (const Signal& s : signals) {
            if (s.action.empty()) // 2: dismissed by the user
                sd_bus_emit_signal(_bus, PATH, INTERFACE, "NotificationClosed", "uu", s.id, 2u);
            else
                sd_bus_emit_signal(_bus, PATH, INTERFACE, "ActionInvoked", "us", s.id,
                                   s.action.c_str());
        }
        if (!signals.empty()) {
            // The flush comes before the count, so a waiting sender is released only after the
            // messages have been written out.
            sd_bus_flush(_bus);
            std::lock_guard lock(_mutex);
            _signalsSent += signals.size();
        }
        // Short waits, so clicks asked for from the test go out soon.
        sd_bus_wait(_bus, 10'000);
    }
}

std::vector<std::string> TestNotificationServer::Calls() const {
    std::lock_guard lock(_mutex);
    return _calls;
}

std::vector<TestNotificationServer::Notified> TestNotificationServer::Notifications() const {
    std::lock_guard lock(_mutex);
    return _notified;
}

void TestNotificationServer::Click(uint32_t id, const std::string& action) { Send({id, action}); }

// The empty action is what marks a dismissal in Run, so a click needs a non-empty one.
void TestNotificationServer::Dismiss(uint32_t id) { Send({id, ""}); }

void TestNotificationServer::Send(Signal signal) {
    uint64_t asked = 0;
    {
        std::lock_guard lock(_mutex);
        _signals.push_back(std::move(signal));
        // The running total serves as a ticket: the third signal waits until `_signalsSent` is at
        // least 3, even if Run sends several in one batch.
        asked = ++_signalsAsked;
    }
    // The lock is released by now, since Run needs it to take the signal and the condition locks
    // it again.
    WaitFor([&] {
        std::lock_guard lock(_mutex);
        return _signalsSent >= asked;
    });
}

bool TestNotificationServer::WaitFor(const std::function<bool()>& done,
                                     std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (true) {
        // Checked before the deadline, so the condition is tried at least once even with a limit
        // of zero.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
