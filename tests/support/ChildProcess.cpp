/*
 * Starts a program with its stdout and stderr on two pipes and gathers both while a test waits for
 * it or signals it. Pump moves what has arrived into the two strings, and Wait alternates it with
 * a non-blocking waitpid, so a talkative child does not block on a full pipe. The stored status
 * marks the child as reaped; after that its pid is not used for signals, since the system may give
 * it to another process.
 */
#include "tests/support/ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           ChildOptions options) {
    int outPipe[2], errPipe[2];
    // The program inherits no pipe ends beyond its stdout and stderr: exec closes these
    // descriptors, while the copies dup2 makes stay open.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // Built before the fork, because allocating in the child could deadlock if another thread held
    // the heap's lock.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    _pid = fork();
    if (_pid < 0) throw std::runtime_error("fork failed");
    if (_pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        if (options.fileSizeLimit) {
            std::signal(SIGXFSZ, SIG_IGN); // stays ignored across exec
            rlimit limit{rlim_t(*options.fileSizeLimit), rlim_t(*options.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(program.c_str(), argv.data());
        // Reached only when exec fails. It skips the parent's exit handlers and buffered output,
        // and Wait then returns 127.
        _exit(127);
    }
    // The parent must drop its write ends, or its reads would never see the end of the output.
    close(outPipe[1]);
    close(errPipe[1]);
    _fds[0] = outPipe[0];
    _fds[1] = errPipe[0];
}

ChildProcess::~ChildProcess() {
    if (!_status && _pid > 0) {
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }
    for (int fd : _fds)
        if (fd >= 0) close(fd);
}

bool ChildProcess::Pump(std::chrono::milliseconds timeout) {
    pollfd fds[2] = {{_fds[0], POLLIN, 0}, {_fds[1], POLLIN, 0}};
    if (fds[0].fd < 0 && fds[1].fd < 0) return false;
    // A timeout or an interrupted poll counts as still open. A closed stream has descriptor -1,
    // which poll ignores.
    if (poll(fds, 2, static_cast<int>(timeout.count())) <= 0) return true;
    std::string* sinks[2] = {&_out, &_err};
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buf[8192];
        ssize_t n = read(fds[i].fd, buf, sizeof buf);
        if (n > 0) {
            sinks[i]->append(buf, static_cast<size_t>(n));
        } else {
            close(_fds[i]);
            _fds[i] = -1;
        }
    }
    return _fds[0] >= 0 || _fds[1] >= 0;
}

void ChildProcess::Signal(int signal) {
    if (!_status) kill(_pid, signal);
}

// Exit code 3 gives 3 and a SIGKILL gives -9. The final drain stops after 200 rounds of up to 10
// ms, so a grandchild that holds the pipes open cannot block it forever.
std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + timeout;
    while (!_status) {
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            break;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        if (!Pump(std::min(left, std::chrono::milliseconds(5))))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // What it wrote before it ended; the pipes close with it.
    for (int i = 0; i < 200 && Pump(std::chrono::milliseconds(10));) ++i;
    return _status;
}
