// A private X display for window tests: Xvfb started on a free display number, DISPLAY pointed
// at it for the test's life. Without Xvfb the display is missing and window tests skip. Under
// the sanitizers, the processes that draw on it skip the leak check at exit (see the .cpp).
// Where no session bus is named, one that leads nowhere is, so D-Bus never starts one.
#pragma once

#include <string>
#include <sys/types.h>

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // A session bus address with no bus behind it.
    static constexpr const char* NO_SESSION_BUS = "unix:path=/nonexistent/session-bus";

    bool Ok() const { return !_name.empty(); }
    const std::string& Name() const { return _name; }
    const std::string& Error() const { return _error; }

private:
    pid_t _pid = -1;
    std::string _name;
    std::string _error;
    std::string _previous;
    bool _hadPrevious = false;
    std::string _asanOptions;
    bool _hadAsanOptions = false;
    bool _setBus = false;
};
