#include "tests/support/VirtualDisplay.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A process that drew through the GL driver leaves the driver's threads and their
// dynamically loaded thread-local storage alive at exit, where the leak checker's
// stop-the-world tracer now and then crashes instead of checking. Such processes (this test
// and the programs it starts on the display) go without the leak check; the address checks
// stay, and headless runs keep the leak check on all of the game's code.
bool drewOnADisplay = false;
const char* const NO_LEAK_CHECK = "detect_leaks=0";
} // namespace

// Asked by the leak checker at exit; a weak default returns 0.
extern "C" int __lsan_is_turned_off() { return drewOnADisplay ? 1 : 0; }

VirtualDisplay::VirtualDisplay() {
    if (const char* d = std::getenv("DISPLAY")) {
        _hadPrevious = true;
        _previous = d;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        _error = "no pipe";
        return;
    }
    const std::string fd = std::to_string(fds[1]);
    _pid = fork();
    if (_pid == 0) {
        close(fds[0]);
        // Its output would hold the test's pipes open after the test ends.
        if (int null = open("/dev/null", O_RDWR); null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) {
        _error = "Xvfb did not start";
        return;
    }
    _name = ":" + number;
    setenv("DISPLAY", _name.c_str(), 1);
    // Without a session bus named, D-Bus (SDL's, at the window's opening) starts one by a
    // fork amid the program's threads; under the address sanitizer that child can hang for
    // good on the allocator's lock. An address that leads nowhere keeps it from forking.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        setenv("DBUS_SESSION_BUS_ADDRESS", NO_SESSION_BUS, 1);
        _setBus = true;
    }
    drewOnADisplay = true;
    if (const char* a = std::getenv("ASAN_OPTIONS")) {
        _hadAsanOptions = true;
        _asanOptions = a;
    }
    const std::string options =
        _hadAsanOptions ? _asanOptions + ":" + NO_LEAK_CHECK : std::string(NO_LEAK_CHECK);
    setenv("ASAN_OPTIONS", options.c_str(), 1);
}

VirtualDisplay::~VirtualDisplay() {
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
    }
    if (_setBus) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (_hadPrevious)
        setenv("DISPLAY", _previous.c_str(), 1);
    else
        unsetenv("DISPLAY");
    if (Ok()) {
        if (_hadAsanOptions)
            setenv("ASAN_OPTIONS", _asanOptions.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
    }
}
