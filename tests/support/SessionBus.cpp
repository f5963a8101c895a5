/*
 * Starts a dbus-daemon on a socket in a temporary directory and learns its address from what it
 * prints on a pipe. The constructor finds the program, writes the configuration, forks and waits
 * for that line; a failed step leaves a reason in `_error` instead of throwing. The destructor
 * undoes whatever was reached.
 */
#include "tests/support/SessionBus.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::string SessionBus::DaemonPath() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // For "/a:/bin" the first pass tries "/a" and sets start to 3; the second finds no colon,
    // tries "/bin" and sets start to 8, past the size of 7, which ends the loop.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        fs::path candidate = fs::path(dirs.substr(start, end - start)) / "dbus-daemon";
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

SessionBus::SessionBus() {
    const std::string daemon = DaemonPath();
    if (daemon.empty()) {
        _error = "no dbus-daemon on PATH";
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "sawfling-bus-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        _error = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    _dir = pattern;
    const std::string config = _dir + "/bus.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the daemon reads it.
    std::ofstream(config) << "<busconfig>\n"
                             "  <type>session</type>\n"
                             "  <listen>unix:dir="
                          << _dir
                          << "</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n";

    int out[2];
    if (pipe(out) != 0) {
        _error = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    // Made before the fork, in which the child of a program with threads must not allocate.
    const std::string configFlag = "--config-file=" + config;
    _pid = fork();
    if (_pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        // Its notes (a limit it may not raise as a user) are not the test's output.
        if (int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, 2);
        // With --nofork the daemon keeps the pid that fork returned, which the destructor needs to
        // stop it.
        execl(daemon.c_str(), daemon.c_str(), configFlag.c_str(), "--nofork", "--nopidfile",
              "--print-address=1", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With this copy closed, a daemon that exits early gives end of file at once instead of a full
    // timeout.
    close(out[1]);
    // The daemon prints its address once it listens.
    std::string line;
    pollfd fd{out[0], POLLIN, 0};
    // The address may arrive in pieces, so reading goes on until a newline; each wait is at most 5
    // seconds.
    while (line.find('\n') == std::string::npos && poll(&fd, 1, 5000) > 0) {
        char buf[512];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    if (size_t nl = line.find('\n'); nl != std::string::npos && nl > 0)
        _address = line.substr(0, nl);
    else
        _error = "dbus-daemon printed no address";
}

SessionBus::~SessionBus() {
    // The guard matters: kill with -1 would signal every process the user may signal.
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
    }
    if (!_dir.empty()) {
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
}
