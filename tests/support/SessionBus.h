// A private D-Bus session bus for tests: dbus-daemon started with a configuration of its own
// (no service activation, so nothing of the machine's answers on it), stopped with the object.
#pragma once

#include <string>
#include <sys/types.h>

class SessionBus {
public:
    // Empty when the machine has no dbus-daemon (the test then skips, naming the reason).
    static std::string DaemonPath();

    // Starts the daemon; Address() stays empty and Error() says why when it could not.
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    const std::string& Address() const { return _address; }
    const std::string& Error() const { return _error; }

private:
    std::string _dir;
    std::string _address;
    std::string _error;
    pid_t _pid = -1;
};
