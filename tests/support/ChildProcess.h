// A program run in the background for tests that stop it from outside (signals, kills) or watch
// its output as it comes: what it printed so far, a signal, its end with a time limit.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct ChildOptions {
    // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored: a write past it fails as on a full disk.
    std::optional<long> fileSizeLimit;
};

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 ChildOptions options = {});
    // A child still running is killed and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return _pid; }
    // Collects what the child printed, waiting up to `timeout` for something; false once both of
    // its outputs are closed.
    bool Pump(std::chrono::milliseconds timeout);
    const std::string& Out() const { return _out; }
    const std::string& Err() const { return _err; }

    void Signal(int signal);
    // Waits up to `timeout` for the end, reading the output meanwhile: the exit code, or minus
    // the signal that ended it; empty when it is still running.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

private:
    pid_t _pid = -1;
    int _fds[2] = {-1, -1}; // stdout, stderr
    std::string _out, _err;
    std::optional<int> _status;
};
